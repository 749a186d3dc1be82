// `fennick render SONG OUT`: plays a song as Alt-P does from position 0, on the headless host in
// virtual time, and writes the sound to a file (and, if asked, the register writes as a chip
// script).
#pragma once

#include <string>
#include <vector>

namespace fennick::shell {

// `args` are the words after "render". Returns the process exit code: 0, or 1 after one line on
// stderr naming the file and the reason (nothing is written then).
int RunRenderCommand(const std::vector<std::string>& args);

}  // namespace fennick::shell
