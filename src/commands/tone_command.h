// `fennick tone`: plays one known note through the real audio output (a sine carrier, 440 Hz
// unless told otherwise), half a second after the start, for a while. For checking the sound path end to end; not in the help.
#pragma once

#include "host/audio/audio_output.h"

namespace fennick::commands {

struct ToneOptions {
  host::AudioOptions audio;
  double seconds = 2.0;
  double hz = 440.0;
  bool status = false;  // print what the output did
};

// Returns the process exit code.
int RunTone(const ToneOptions& options);

}  // namespace fennick::commands
