// The chase: played from a row, a song starts with the state it has the first time it reaches
// that row when played from position 0, so from that row on the chip hears what it hears when
// the song is played from the start (but for the notes still sounding there, which are not
// started again).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "editor/pattern_store.h"
#include "replay/effects.h"
#include "replay/sequencer.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

namespace fx = replay::effect;
using testing::ReplayFixture;

struct Cell {
  int pattern, row, channel, note, instrument, effect = 0, x = 0, y = 0;
};

struct ChaseCase {
  std::string name;
  std::vector<uint8_t> orders;
  std::vector<Cell> cells;
  uint16_t position, row;  // where playback is started
};
void PrintTo(const ChaseCase& c, std::ostream* os) { *os << c.name; }

// A write as the chip hears it: the frame it falls in (counted from the chased row's start), the
// register and the value.
using Heard = std::tuple<uint64_t, int, int>;

// Records the writes and the start of each row, and ends playback after `rows` rows.
class Recorder : public replay::ListenerInFront {
 public:
  struct RowStart {
    uint16_t position, row;
    size_t write;           // index of the first write of the row
    uint64_t frame;
    std::set<int> sounding;  // channels keyed on as the row starts
  };
  Recorder(ReplayFixture& f, size_t rows) : f_(f), rows_(rows) {
    f.host.SetOplListener([this](platform::PcClock, uint8_t reg, uint8_t value) {
      writes.push_back({f_.machine.InterruptsTaken(), reg, value});
    });
    PutInFront(f.t);
  }
  void RowStarting(replay::ReplayContext& t) override {
    RowStart s{t.replay.Progress.playedPosition, t.replay.Progress.row, writes.size(), f_.machine.InterruptsTaken(), {}};
    for (int k = 0; k < 9; ++k) {
      if (t.replay.OplShadow[static_cast<size_t>(0xB0 + k)] & 0x20) s.sounding.insert(k);
    }
    starts.push_back(s);
  }
  bool StopAfterRow(replay::ReplayContext&) override { return starts.size() >= rows_; }

  std::vector<Heard> writes;
  std::vector<RowStart> starts;

 private:
  ReplayFixture& f_;
  size_t rows_;
};

void Build(ReplayFixture& f, const ChaseCase& c) {
  int patterns = 1;
  for (const Cell& cell : c.cells) patterns = std::max(patterns, cell.pattern + 1);
  ASSERT_TRUE(editor::EnsurePattern(f.t, patterns - 1));
  for (size_t i = 0; i < c.orders.size(); ++i) f.t.song.OrderList[i] = c.orders[i];
  f.t.song.SongLength = static_cast<uint8_t>(c.orders.size());
  f.t.song.InstrumentNumber(2) = song::Instrument{{0x21, 0x01, 0x8F, 0x06, 0xF2, 0xF4, 0x45, 0x76, 0x00, 0x01, 0x0E}};
  f.t.song.InstrumentNumber(3) = song::Instrument{{0x0C, 0x31, 0x21, 0x7F, 0x6F, 0x24, 0x35, 0x01, 0x00, 0x10, 0x04}};
  for (const Cell& e : c.cells) {
    f.t.song.Patterns[e.pattern].At(e.row, e.channel) =
        song::PatternCell{static_cast<uint8_t>(e.note), static_cast<uint8_t>(e.instrument), static_cast<uint8_t>(e.effect),
                          static_cast<uint8_t>(e.x), static_cast<uint8_t>(e.y)};
  }
  f.t.replay.Speed = 6;
  f.t.replay.FrameFlag = 0;
  f.Clear();
}

// The writes from row `first` of `starts` (which has `count` rows after it), frames counted from
// its start; a channel in `skip` is left out of the key-on register.
std::vector<Heard> From(const Recorder& rec, size_t first, size_t count, const std::set<int>& skip) {
  std::vector<Heard> out;
  const size_t end = rec.starts[first + count].write;
  const uint64_t frame0 = rec.starts[first].frame;
  for (size_t i = rec.starts[first].write; i < end; ++i) {
    const auto [frame, reg, value] = rec.writes[i];
    if (reg >= 0xB0 && reg <= 0xB8 && skip.count(reg - 0xB0)) continue;
    out.emplace_back(frame - frame0, reg, value);
  }
  return out;
}

constexpr size_t kRowsCompared = 12;

class Chase : public ::testing::TestWithParam<ChaseCase> {};

TEST_P(Chase, FromTheRowOnTheStreamIsThatOfPlayingFromTheStart) {
  const ChaseCase& c = GetParam();
  ReplayFixture whole;
  Build(whole, c);
  Recorder full(whole, 400);
  replay::PlaySong(whole.t, 0, 0);
  size_t at = 0;
  while (at < full.starts.size() && !(full.starts[at].position == c.position && full.starts[at].row == c.row)) ++at;
  ASSERT_LT(at + kRowsCompared, full.starts.size()) << "the song reaches the row";
  const std::set<int> sounding = full.starts[at].sounding;
  ASSERT_FALSE(sounding.empty()) << "the case has a note sounding at the row";

  ReplayFixture chased;
  Build(chased, c);
  Recorder part(chased, kRowsCompared + 1);
  replay::PlaySong(chased.t, c.position, c.row, true);
  ASSERT_EQ(part.starts.size(), kRowsCompared + 1);
  EXPECT_TRUE(part.starts[0].sounding.empty()) << "no note is started before the row";
  EXPECT_EQ(From(part, 0, kRowsCompared, sounding), From(full, at, kRowsCompared, sounding));
}

std::vector<Cell> Notes(int pattern, int channel, int instrument, int every) {
  std::vector<Cell> out;
  for (int row = 0; row < 64; row += every) out.push_back({pattern, row, channel, 13 + row % 11, instrument});
  return out;
}

std::vector<Cell> Join(std::vector<std::vector<Cell>> parts) {
  std::vector<Cell> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Songs, Chase,
    ::testing::Values(
        // F03 in pattern 0: pattern 1 plays at speed 3; a long note from pattern 0 still sounds.
        ChaseCase{"SpeedSetInAnEarlierPattern", {0, 1},
                  Join({{{0, 0, 8, 0, 0, fx::kSetSpeed, 0, 3}, {0, 60, 4, 20, 3}},
                        Notes(1, 0, 2, 5), {{1, 2, 1, 18, 0, fx::kSlideUp, 0, 2}, {0, 1, 1, 14, 3}}}),
                  1, 8},
        // Position 0 jumps over position 1 to position 2; the instrument, its level and the
        // volume slide's effect memory come from pattern 0.
        ChaseCase{"APositionJumpBeforeTheRow", {0, 1, 2},
                  Join({{{0, 0, 2, 22, 3, fx::kSetVolume, 2, 0}, {0, 3, 2, 0, 0, fx::kVolumeSlide, 0, 2},
                         {0, 4, 8, 0, 0, fx::kPositionJump, 0, 2}, {0, 4, 5, 30, 2}},
                        Notes(1, 0, 1, 2), Notes(2, 1, 2, 3), {{2, 10, 2, 0, 3}, {2, 12, 2, 25, 0}}}),
                  2, 9},
        // Pattern 0 breaks into row 6 of the next position, the row played from.
        ChaseCase{"ABreakIntoTheRow", {0, 1},
                  Join({{{0, 1, 3, 20, 2, fx::kPortamento, 0, 0}, {0, 2, 3, 24, 0, fx::kPortamento, 0, 6},
                         {0, 5, 8, 0, 0, fx::kPatternBreak, 0, 6}, {0, 0, 6, 17, 3}},
                        Notes(1, 0, 3, 4), {{1, 7, 3, 0, 0, fx::kPortamento, 0, 5}, {1, 9, 6, 0, 0, fx::kRelease}}}),
                  1, 6}),
    [](const auto& info) { return info.param.name; });

TEST(ChaseLimit, ASongThatNeverReachesTheRowStartsThereAsWithoutTheChase) {
  ReplayFixture a, b;
  const ChaseCase c{"", {0, 1}, {{0, 0, 0, 13, 1, fx::kPositionJump, 0, 0}, {1, 3, 0, 15, 1}}, 1, 3};
  Build(a, c);
  Build(b, c);
  Recorder ra(a, 6), rb(b, 6);
  replay::PlaySong(a.t, 1, 3, true);
  replay::PlaySong(b.t, 1, 3, false);
  EXPECT_EQ(ra.writes, rb.writes);
  ASSERT_FALSE(ra.starts.empty());
  EXPECT_EQ(ra.starts[0].position, 1);
  EXPECT_EQ(ra.starts[0].row, 3);
}

}  // namespace
}  // namespace fennick
