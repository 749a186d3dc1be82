// One run of the tracker: the machine it runs on and every subsystem's state. Operations take
// the Tracker and touch the parts they need; two Trackers can run side by side.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/editor_state.h"
#include "platform/machine.h"
#include "replay/replay_state.h"
#include "song/song.h"

namespace fennick {

namespace shell {
struct ShellState {
  uint8_t LastKey = 0;
  uint16_t MenuHighlight = 0;
  std::string FileMaskIns = "*.ins";
  std::string FileMaskMod = "*.mod";
  std::string FileMaskSong = "*.fnk";
};
}  // namespace shell

struct Tracker {
  explicit Tracker(platform::Machine& m) : machine(m) {}
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  platform::Machine& machine;
  song::Song song;
  editor::EditorState editor;
  replay::ReplayState replay;
  shell::ShellState shell;

  // Shorthands for the machine's parts.
  platform::Console& Con() { return machine.Con(); }
  platform::VideoMemory& Video() { return machine.Video(); }
  platform::Keyboard& Keys() { return machine.Keys(); }
  platform::PortBus& Ports() { return machine.Ports(); }
  platform::Dos& Files() { return machine.Files(); }
};

}  // namespace fennick
