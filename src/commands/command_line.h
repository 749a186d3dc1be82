// The command line: the tracker, or one of the commands that work without the screen. main()
// hands its arguments here; tests call it with theirs.
#pragma once

#include <string>
#include <vector>

namespace fennick::commands {

// `args` are the words after the program's name. Returns the process exit code. A command line
// that cannot be used gets one line naming the problem and a pointer to --help, on stderr, and
// exit code 1.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace fennick::commands
