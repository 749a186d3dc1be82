// Live play in the whole program on the headless host, keys scripted by emulated time: the song
// runs from the timer interrupt while keys are read, and what is edited is heard at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/cell_editing.h"
#include "editor/pattern_store.h"
#include "platform/keys.h"
#include "replay/effects.h"
#include "replay/sequencer.h"
#include "support/harness.h"

namespace fennick {
namespace {

using testing::Harness;
using platform::KeyEvent;
using platform::PcClock;
namespace key = platform::key;
namespace fx = replay::effect;

constexpr PcClock kFrame = 23863;  // 50 frames a second
constexpr PcClock kRow = 7 * kFrame;

void Put(Harness& h, int pattern, int row, int channel, int note, int instrument, int e = 0, int x = 0, int y = 0) {
  h.tracker.song.Patterns[pattern].At(row, channel) =
      song::PatternCell{static_cast<uint8_t>(note), static_cast<uint8_t>(instrument), static_cast<uint8_t>(e),
                        static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

// Two patterns with notes, effects, a speed change and a jump back: the walk, the ticks and the
// effects all show in the stream.
void BuildSong(Harness& h) {
  auto& s = h.tracker.song;
  ASSERT_TRUE(editor::EnsurePattern(h.tracker, 1));
  s.OrderList[0] = 0;
  s.OrderList[1] = 1;
  s.OrderList[2] = 0;
  s.SongLength = 3;
  s.InstrumentNumber(2) = song::Instrument{{0x21, 0x01, 0x8F, 0x06, 0xF2, 0xF4, 0x45, 0x76, 0x00, 0x01, 0x0E}};
  for (int row = 0; row < 64; row += 4) Put(h, 0, row, 0, 13 + row % 12, 1);
  Put(h, 0, 2, 1, 20, 2, fx::kArpeggio, 3, 7);
  Put(h, 0, 10, 1, 22, 2, fx::kSlideUp, 0, 4);
  Put(h, 0, 12, 2, 25, 1, fx::kVolumeSlide, 0, 3);
  Put(h, 0, 16, 8, 0, 0, fx::kSetSpeed, 0, 3);
  Put(h, 1, 0, 3, 30, 2);
  Put(h, 1, 5, 3, 0, 0, fx::kPortamento, 0, 9);
  Put(h, 1, 6, 0, 8, 1, fx::kPositionJump, 0, 2);
  h.tracker.editor.WorkPattern = s.Patterns[0];
}

std::vector<host::OplWriteRecord> WritesBetween(const Harness& h, PcClock from, PcClock to) {
  std::vector<host::OplWriteRecord> out;
  for (const auto& w : h.host.OplWrites()) {
    if (w.clock >= from && w.clock < to) out.push_back(w);
  }
  return out;
}

// Plays the song with `startKey` at `start`, `stopKey` at `stop`; the writes made before `stop`.
std::vector<host::OplWriteRecord> PlayFor(KeyEvent startKey, KeyEvent stopKey, PcClock start, PcClock stop) {
  Harness h;
  h.Boot();
  BuildSong(h);
  h.host.ClearOplWrites();
  h.host.Type(startKey, start);
  h.host.Type(stopKey, stop);
  h.Run();
  return WritesBetween(h, 0, stop);
}

TEST(LivePlay, WithNoKeysItWritesWhatAltPWritesClockForClock) {
  // Both start half a frame after an interrupt, as a key typed then would.
  const PcClock start = 40 * kFrame + kFrame / 2;
  const PcClock stop = start + 300 * kFrame;
  const auto live = PlayFor(KeyEvent::Ascii(key::kCtrlP), KeyEvent::Ascii(key::kCtrlP), start, stop);
  const auto modal = PlayFor(KeyEvent::Extended(key::kAltP), KeyEvent::Ascii('x'), start, stop);
  ASSERT_GT(modal.size(), 150u);
  EXPECT_EQ(live.size(), modal.size());
  EXPECT_TRUE(live == modal);
}

}  // namespace
}  // namespace fennick
