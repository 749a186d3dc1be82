// One run of the tracker: the instrument maker's context (which holds the editor's, the replay
// engine's, the song and the machine) plus the shell's own state. Each room below works on its
// layer of this object; two Trackers can run side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_help.h"

#include "instruments/instruments_context.h"
#include "shell/autosave.h"

namespace fennick {

namespace shell {
struct ShellState {
  uint16_t MenuHighlight = 0;
  std::string OutputLine;  // the sound output in use, shown on the title screen
  std::vector<platform::SecondKeyWords> SecondKeys;  // shown on the key help's second page
  std::string FileMaskMod = "*.mod";
  std::string FileMaskSong = "*.fnk";
  // The window title as last given to the host.
  std::string WindowTitle;
  // A message stands on the message row until the next key (live play leaves that row to it).
  bool MessageStanding = false;
  // Where unsaved work is kept (none: it is not kept), and what was last handed to it.
  RecoveryStore* Recovery = nullptr;
  uint64_t RecoveryState = 0;
  bool RecoveryModified = false;
  // The write of unsaved work as the program ended: its file, and why it failed if it did
  // (no file when there was nothing to keep).
  RecoveryFailure FinalRecovery;
};
}  // namespace shell

struct Tracker : instruments::InstrumentsContext {
  explicit Tracker(platform::Machine& m) : instruments::InstrumentsContext(m) {}

  shell::ShellState shell;
};

}  // namespace fennick
