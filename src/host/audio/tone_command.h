// `fennick tone`: plays one known note through the real audio output (a sine carrier, 440 Hz
// unless told otherwise) for a while. For checking the sound path end to end; not in the help.
#pragma once

#include <string>
#include <vector>

namespace fennick::host {

// `args` are the words after "tone". Returns the process exit code.
int RunToneCommand(const std::vector<std::string>& args);

}  // namespace fennick::host
