// One run of the tracker: the instrument maker's context (which holds the editor's, the replay
// engine's, the song and the machine) plus the shell's own state. Each room below works on its
// layer of this object; two Trackers can run side by side.
#pragma once

#include <cstdint>
#include <string>

#include "instruments/instruments_context.h"

namespace fennick {

namespace shell {
struct ShellState {
  uint16_t MenuHighlight = 0;
  std::string FileMaskMod = "*.mod";
  std::string FileMaskSong = "*.fnk";
};
}  // namespace shell

struct Tracker : instruments::InstrumentsContext {
  explicit Tracker(platform::Machine& m) : instruments::InstrumentsContext(m) {}

  shell::ShellState shell;
};

}  // namespace fennick
