// Where the program's data (the example songs, the template, the instruments) is: found from
// the program's own file, so that an installed program, an unpacked package and a build tree
// each find their own.
#pragma once

#include <string>

namespace fennick::commands {

// `programFile` is the running program's file (/proc/self/exe). Its data is in
// ../share/fennick beside it (an installed or unpacked tree), or, for a program in a build
// tree, in the checkout's examples/ that the build links as fennick-examples beside it. Empty
// when neither holds the template.
std::string DataDirectoryFor(const std::string& programFile);

// The data directory of the running program.
std::string DataDirectory();

}  // namespace fennick::commands
