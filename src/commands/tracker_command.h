// `fennick [SONG]`: the tracker in the user's terminal, with real sound.
#pragma once

#include "host/audio/audio_output.h"
#include "shell/program.h"

namespace fennick::commands {

struct TrackerOptions {
  host::AudioOptions audio;
  shell::StartOptions start;
};

// Returns the process exit code.
int RunTracker(const TrackerOptions& options);

}  // namespace fennick::commands
