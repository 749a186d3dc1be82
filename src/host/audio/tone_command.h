// `fennick tone`: plays one known note through the real audio output (a sine carrier, 440 Hz
// unless told otherwise) for a while. For checking the sound path end to end; not in the help.
#pragma once

#include <string>
#include <vector>

#include "host/audio/audio_output.h"

namespace fennick::host {

struct ToneOptions {
  AudioOptions audio;
  double seconds = 2.0;  // how long the note sounds
  double hz = 440.0;     // 20 to 6000
  bool status = false;   // a line on the output every second
};

// Plays the tone, half a second after the start. Prints the output in use first, then every
// notice of the output as it comes, the monotonic time of the key-on write ("key-on at N ns", the same clock as CLOCK_MONOTONIC)
// and a summary. Refuses options CheckOptions refuses. Returns the process exit code.
int RunTone(const ToneOptions& options);

// `args` are the words after "tone". Returns the process exit code.
int RunToneCommand(const std::vector<std::string>& args);

}  // namespace fennick::host
