// A tracker started on the headless host, driven directly from the test's thread: the program's
// start-up has run (the card reset, the empty song, the timer at 50 Hz) and the register writes
// recorded so far are dropped, so a test sees only what its own calls write.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "replay/replay_context.h"
#include "replay/replay_state.h"
#include "shell/program.h"
#include "shell/tracker.h"

namespace fennick::testing {

using RegWrite = std::pair<uint8_t, uint8_t>;

struct ReplayFixture {
  host::HeadlessHost host;
  platform::Machine machine{host};
  Tracker t{machine};

  ReplayFixture() {
    shell::StartUp(t, shell::StartOptions{false, std::nullopt});
    host.ClearOplWrites();
  }

  std::vector<RegWrite> Writes() const {
    std::vector<RegWrite> out;
    for (const auto& w : host.OplWrites()) out.emplace_back(w.reg, w.value);
    return out;
  }
  void Clear() { host.ClearOplWrites(); }
  song::PatternCell& Cell(int row, int channel) { return t.replay.PlayedPattern.At(row, channel); }
  void SetCell(int row, int channel, int note, int instrument, int effect = 0, int x = 0, int y = 0) {
    Cell(row, channel) = song::PatternCell{static_cast<uint8_t>(note), static_cast<uint8_t>(instrument),
                                           static_cast<uint8_t>(effect), static_cast<uint8_t>(x),
                                           static_cast<uint8_t>(y)};
  }
  uint8_t Shadow(int reg) const { return t.replay.OplShadow[static_cast<size_t>(reg)]; }
  uint16_t Word(int channel) const {
    return static_cast<uint16_t>(Shadow(0xB0 + channel) * 256 + Shadow(0xA0 + channel));
  }
};

// Records what the sequencer does and ends Play Song after a number of positions or rows.
class PlaybackRecorder : public replay::ListenerInFront {
 public:
  struct Row {
    uint16_t position;
    uint16_t pattern;
    uint16_t row;
    uint64_t interrupts;  // taken since the machine started, at the row's end
    platform::PcClock clock;
  };
  size_t maxPositions = 1000;
  size_t maxRows = 100000;
  std::vector<uint16_t> positions;
  std::vector<Row> rows;
  std::function<void(Tracker&)> atRowEnd;  // runs after each row is recorded

  bool StartPosition(replay::ReplayContext&, uint16_t position) override {
    if (positions.size() >= maxPositions) return false;
    positions.push_back(position);
    return true;
  }
  bool StopAfterRow(replay::ReplayContext& context) override {
    // The fixture plays a whole Tracker.
    auto& t = static_cast<Tracker&>(context);
    rows.push_back({t.editor.OrderCursor, t.editor.CurrentPattern, t.editor.CursorRow,
                    t.machine.InterruptsTaken(), t.machine.Clock()});
    if (atRowEnd) atRowEnd(t);
    return rows.size() >= maxRows;
  }
};

}  // namespace fennick::testing
