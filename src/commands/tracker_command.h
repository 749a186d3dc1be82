// `fennick [SONG]`: the tracker in the user's terminal, with real sound.
#pragma once

#include <string>

#include "host/audio/audio_output.h"
#include "shell/program.h"

namespace fennick::commands {

struct TrackerOptions {
  host::AudioOptions audio;
  shell::StartOptions start;
  // Open the newest unsaved work an earlier run kept, instead of a song.
  bool recover = false;
  std::string midiPort;  // a MIDI keyboard's port, as --list-midi names it; "" for none
};

// Returns the process exit code. Unsaved work is kept in RecoveryFiles::DefaultDirectory(). A
// MIDI port that is not there is refused before the terminal is taken, with the ports there are.
int RunTracker(const TrackerOptions& options);

}  // namespace fennick::commands
