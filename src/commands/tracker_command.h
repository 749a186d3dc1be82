// `fennick [SONG]`: the tracker in the user's terminal, with real sound.
#pragma once

#include "host/audio/audio_output.h"
#include "shell/program.h"

namespace fennick::commands {

struct TrackerOptions {
  host::AudioOptions audio;
  shell::StartOptions start;
  // Open the newest unsaved work an earlier run kept, instead of a song.
  bool recover = false;
};

// Returns the process exit code. Unsaved work is kept in RecoveryFiles::DefaultDirectory().
int RunTracker(const TrackerOptions& options);

}  // namespace fennick::commands
