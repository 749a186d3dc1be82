// `fennick render SONG OUT`: plays a song as Alt-P does from position 0, on the headless host in
// virtual time, and writes the sound to a file.
#pragma once

#include <string>
#include <vector>

namespace fennick::shell {

// `args` are the words after "render". Returns the process exit code.
int RunRenderCommand(const std::vector<std::string>& args);

}  // namespace fennick::shell
