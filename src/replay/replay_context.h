// What the replay engine works on: the machine, the song and its own state, and the small view
// the room above hands it for what playback shows of the editor (position, pattern, row).
// The editor's and the shell's aggregates extend this one, so one object serves a whole run.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "replay/replay_state.h"
#include "song/song.h"

namespace fennick::replay {

// What playback shows on the editor's screen. The sequencer plays its own copy of each pattern;
// the view is told when that copy changes, so it can show the same cells the chip is hearing.
class PlaybackView {
 public:
  virtual ~PlaybackView() = default;
  // Play Song has moved to song position `position`, which names pattern `pattern`.
  virtual void PositionStarted(uint16_t position, uint8_t pattern) = 0;
  // Pattern `cells` starts to play from `row`.
  virtual void PatternStarted(const song::Pattern& cells, uint16_t row) = 0;
  // The row under the cursor has been played; the view moves on by one row.
  virtual void RowPlayed() = 0;
  // A voice indicator was drawn; the view puts its cursor back.
  virtual void IndicatorDrawn() = 0;
};

struct ReplayContext {
  explicit ReplayContext(platform::Machine& m) : machine(m) {}
  ReplayContext(const ReplayContext&) = delete;
  ReplayContext& operator=(const ReplayContext&) = delete;

  platform::Machine& machine;
  song::Song song;
  ReplayState replay;
  PlaybackView* view = nullptr;  // set by the room above; none in a bare engine

  // Shorthands for the machine's parts.
  platform::Console& Con() { return machine.Con(); }
  platform::VideoMemory& Video() { return machine.Video(); }
  platform::Keyboard& Keys() { return machine.Keys(); }
  platform::PortBus& Ports() { return machine.Ports(); }
  platform::Dos& Files() { return machine.Files(); }
};

}  // namespace fennick::replay
