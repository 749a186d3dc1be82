// What --version prints after the program's name: the project's version, and the git
// description of the checkout it was built from, if any. Defined in a file the build generates.
#pragma once

namespace fennick::commands {

const char* BuildDescription();

}  // namespace fennick::commands
