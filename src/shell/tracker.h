// One run of the tracker: the editor's context (which holds the replay engine's, the song and
// the machine) plus the shell's own state. Each room below works on its layer of this object;
// two Trackers can run side by side.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_context.h"
#include "filereq/file_requester.h"

namespace fennick {

namespace shell {
struct ShellState {
  uint16_t MenuHighlight = 0;
  std::string FileMaskIns = "*.ins";
  std::string FileMaskMod = "*.mod";
  std::string FileMaskSong = "*.fnk";
  // Where the requester's "[DRIVES]" leads; filled for the user at start-up when empty.
  filereq::RequesterState requester;
};
}  // namespace shell

struct Tracker : editor::EditorContext {
  explicit Tracker(platform::Machine& m) : editor::EditorContext(m) {}

  shell::ShellState shell;
};

}  // namespace fennick
