// The sequencer: the order walk, jumps and breaks, row timing, the key poll, muted channels and
// the row-start handling of cells.
#include <gtest/gtest.h>

#include "editor/pattern_store.h"
#include "editor/play_commands.h"
#include "platform/keys.h"
#include "replay/effects.h"
#include "replay/sequencer.h"
#include "replay/voice.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

using testing::PlaybackRecorder;
using testing::ReplayFixture;
namespace fx = replay::effect;

// Songs are built directly in the tracker and played through the real play commands, while the
// recorder logs every started position and finished row. The recorder is also what ends a run: it
// refuses the position after maxPositions, or stops once maxRows rows are logged, so a test sets
// its limits before it plays. What is left in the editor and replay state afterwards is checked as
// well.
struct SequencerTest : ::testing::Test {
  ReplayFixture f;
  PlaybackRecorder rec;

  void SetUp() override {
    rec.PutInFront(f.t);
    // The muted-channel tests also count on this 2: an Fxx that was wrongly obeyed would show as
    // another Speed.
    f.t.replay.Speed = 2;
  }
  // A song of `patterns` empty patterns with the given order list.
  void MakeSong(int patterns, std::vector<uint8_t> orders, uint8_t restart = 0) {
    // EnsurePattern takes the highest index, not a count. A failed ASSERT here leaves only this
    // helper, and the calling test runs on.
    ASSERT_TRUE(editor::EnsurePattern(f.t, patterns - 1));
    for (size_t i = 0; i < orders.size(); ++i) f.t.song.OrderList[i] = orders[i];
    f.t.song.SongLength = static_cast<uint8_t>(orders.size());
    f.t.song.RestartPosition = restart;
  }
  // Replaces the whole cell, so a second Put on the same cell discards the first one's note and
  // effect.
  void Put(int pattern, int row, int channel, int note, int instrument, int e = 0, int x = 0, int y = 0) {
    f.t.song.Patterns[pattern].At(row, channel) =
        song::PatternCell{static_cast<uint8_t>(note), static_cast<uint8_t>(instrument), static_cast<uint8_t>(e),
                          static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
  }
  // Every pattern ends after row 0 (a D00 in channel 8), so each position plays one row.
  void OneRowPatterns() {
    // Goes by PatternCount, so MakeSong has to come first.
    for (int p = 0; p < f.t.song.PatternCount(); ++p) Put(p, 0, 8, 0, 0, fx::kPatternBreak, 0, 0);
  }
  void PlaySong() {
    // Play Song writes the WorkPattern back first: start it as a copy of its slot.
    f.t.editor.WorkPattern = f.t.song.Patterns[f.t.editor.CurrentPattern];
    editor::PlaySongFromPosition(f.t);
  }
  std::vector<std::pair<int, int>> PositionAndRowPlayed() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rec.rows) out.emplace_back(r.position, r.row);
    return out;
  }
};

// After position 2 the walk reaches SongLength 3 and goes to 1, not 0. The seventh position is
// refused, which ends playback.
TEST_F(SequencerTest, TheOrderWalkWrapsFromSongLengthToRestartPosition) {
  MakeSong(3, {0, 1, 2}, 1);
  OneRowPatterns();
  rec.maxPositions = 6;
  PlaySong();
  EXPECT_EQ(rec.positions, (std::vector<uint16_t>{0, 1, 2, 1, 2, 1}));
}

// The list differs from the position numbers on purpose: position 2 holds pattern 0 and position 3
// holds pattern 1, so mixing up the two would show. Position 4 equals SongLength and wraps to 0.
TEST_F(SequencerTest, PlaySongStartsAtTheOrderCursor) {
  MakeSong(3, {2, 1, 0, 1});
  OneRowPatterns();
  f.t.editor.OrderCursor = 2;
  rec.maxPositions = 3;
  PlaySong();
  EXPECT_EQ(rec.positions, (std::vector<uint16_t>{2, 3, 0}));
  EXPECT_EQ(rec.rows[0].pattern, 0);
  EXPECT_EQ(rec.rows[1].pattern, 1);
}

TEST_F(SequencerTest, APositionRunningPast255ComesBackToRestartPosition) {
  MakeSong(1, {0, 0}, 0);
  OneRowPatterns();
  f.t.editor.OrderCursor = 255;  // beyond SongLength: no wrap until the end of the list
  rec.maxPositions = 3;
  PlaySong();
  EXPECT_EQ(rec.positions, (std::vector<uint16_t>{255, 0, 1}));
}

// The cells go into row 10 of pattern 0, played at position 0; nextPosition and nextRow say where
// playback must continue.
struct JumpCase {
  const char* name;
  std::vector<std::tuple<int, int, int, int>> cellsInRow10;  // channel, effect, x, y
  int nextPosition, nextRow;
};

class JumpTest : public SequencerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, TheRowPlaysInFullThenTheSongGoesOn) {
  const JumpCase& c = GetParam();
  // Seven entries make every jump target, up to position 6, a real one. Pattern 1 is empty, so the
  // second position runs undisturbed to row 63.
  MakeSong(2, {0, 1, 1, 1, 1, 1, 1});
  for (const auto& [channel, e, x, y] : c.cellsInRow10) Put(0, 10, channel, 0, 0, e, x, y);
  rec.maxPositions = 2;
  PlaySong();
  const auto played = PositionAndRowPlayed();
  // Rows 0 to 10 make 11, then the second position plays from nextRow to 63. For D10 that is 11 +
  // (64 - 16) = 59 rows.
  ASSERT_EQ(played.size(), 11u + (64u - static_cast<size_t>(c.nextRow)));
  EXPECT_EQ(played[10], std::make_pair(0, 10));
  EXPECT_EQ(played[11], std::make_pair(c.nextPosition, c.nextRow));
  EXPECT_EQ(rec.positions[1], c.nextPosition);
}

// In the last case channel 8's D09 beats channel 0's D05, and channel 7's B03 beats channel 1's
// B06. Jump and break are settled separately, giving position 3, row 9.
INSTANTIATE_TEST_SUITE_P(
    Jumps, JumpTest,
    ::testing::Values(JumpCase{"B05", {{0, fx::kPositionJump, 0, 5}}, 5, 0},
                      JumpCase{"D10IsHexRow16", {{0, fx::kPatternBreak, 1, 0}}, 1, 16},
                      JumpCase{"B05AndD10", {{2, fx::kPositionJump, 0, 5}, {3, fx::kPatternBreak, 1, 0}}, 5, 16},
                      JumpCase{"HighestChannelWins",
                               {{0, fx::kPatternBreak, 0, 5}, {8, fx::kPatternBreak, 0, 9},
                                {1, fx::kPositionJump, 0, 6}, {7, fx::kPositionJump, 0, 3}},
                               3, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequencerTest, ABreakToRow64OrBeyondSkipsTheNextPosition) {
  MakeSong(3, {0, 1, 2});
  // D40 is 4 * 16 + 0 = 64, one past the last row. Position 1 is therefore started and recorded
  // but plays no row, and position 2 begins at row 0 again.
  Put(0, 0, 0, 0, 0, fx::kPatternBreak, 4, 0);
  Put(2, 0, 0, 0, 0, fx::kPatternBreak, 0, 0);
  rec.maxPositions = 3;
  PlaySong();
  EXPECT_EQ(rec.positions, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(PositionAndRowPlayed(), (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}}));
}

TEST_F(SequencerTest, AnOrderEntryWithoutAPatternPlaysEmptyAndTheEditorStopsOnItAllocated) {
  MakeSong(1, {0, 9});
  // A note in pattern 0 makes a leftover WorkPattern distinguishable from the empty pattern 9 that
  // is expected.
  f.t.song.Patterns[0].At(0, 0) = song::PatternCell{1, 1, 0, 0, 0};
  // All 64 rows of position 0, then rows 0 to 2 of position 1. The cursor ends on row 3, the next
  // one to play.
  rec.maxRows = 64 + 3;
  PlaySong();
  EXPECT_EQ(f.t.editor.CurrentPattern, 9);
  EXPECT_EQ(f.t.editor.OrderCursor, 1);
  EXPECT_EQ(f.t.editor.CursorRow, 3);
  EXPECT_EQ(f.t.song.PatternCount(), 10);
  EXPECT_EQ(f.t.song.Patterns[9], song::Pattern{});
  EXPECT_EQ(f.t.editor.WorkPattern, song::Pattern{});
}

// The first row takes 6 interrupts instead of 7, because its first wait finds FrameFlag already
// set. F03 in row 2 shortens that very row to 3 and stays in force for the rows after it.
TEST_F(SequencerTest, ARowLastsSpeedFramesAndAnFxxSetsItsOwnRowsLength) {
  MakeSong(1, {0});
  f.t.replay.Speed = 7;
  Put(0, 2, 4, 0, 0, fx::kSetSpeed, 0, 3);
  rec.maxRows = 5;
  f.t.replay.FrameFlag = 1;  // set between playbacks: the first wait returns at once
  const uint64_t start = f.machine.InterruptsTaken();
  PlaySong();
  std::vector<uint64_t> frames;
  uint64_t last = start;
  for (const auto& r : rec.rows) {
    frames.push_back(r.interrupts - last);
    last = r.interrupts;
  }
  EXPECT_EQ(frames, (std::vector<uint64_t>{6, 7, 3, 3, 3}));
}

// At Speed 7 the slide is applied on ticks 0 to 7, eight steps of 1, although the row lasts seven
// frames. Row 0 goes from 343 to 351, row 1 has no new note and slides on to 359, and the empty
// row 2 leaves it there.
TEST_F(SequencerTest, EffectsRunOnTicks0ToSpeed) {
  MakeSong(1, {0});
  f.t.replay.Speed = 7;
  Put(0, 0, 0, 1, 1, fx::kSlideUp, 0, 1);
  Put(0, 1, 0, 0, 0, fx::kSlideUp, 0, 1);
  std::vector<int> fnumbers;
  rec.atRowEnd = [&](Tracker&) { fnumbers.push_back(replay::FrequencyNumber(f.Word(0))); };
  rec.maxRows = 3;
  PlaySong();
  EXPECT_EQ(fnumbers, (std::vector<int>{343 + 8, 343 + 16, 343 + 16}));
}

TEST_F(SequencerTest, AKeyWaitingAtARowStartStopsPlaybackAfterThatRowAndIsConsumed) {
  MakeSong(2, {0, 1});
  // A note sounding in the row that stops gives the silencing at the end something to cut.
  f.t.song.Patterns[0].At(12, 3) = song::PatternCell{5, 1, 0, 0, 0};
  rec.atRowEnd = [&](Tracker& t) {
    // Typed when row 11 has ended, so the poll at the start of row 12 finds it. Row 12 still plays
    // in full and the cursor moves on to 13.
    if (t.editor.CursorRow == 11) f.host.Type(platform::KeyEvent::Ascii('x'));
  };
  PlaySong();
  EXPECT_EQ(rec.rows.back().row, 12);
  EXPECT_EQ(f.t.editor.CursorRow, 13);
  EXPECT_EQ(f.t.editor.OrderCursor, 0);
  EXPECT_EQ(f.host.KeysLeft(), 0u);
  EXPECT_FALSE(f.t.Keys().KeyWaiting());
  // Stopped: every voice silenced.
  for (int c = 0; c < 9; ++c) EXPECT_EQ(f.Shadow(0xB0 + c), 0) << c;
}

TEST_F(SequencerTest, AltNumberDuringPlaybackMutesAtOnceAndTheChannelsCellsAreIgnored) {
  MakeSong(1, {0});
  f.t.song.InstrumentNumber(1)[song::Instrument::CarScaleLevel] = 0;
  Put(0, 0, 2, 13, 1);
  // Were channel 2 still read, this F01 would change Speed and the note would write register A2.
  Put(0, 6, 2, 20, 0, fx::kSetSpeed, 0, 1);
  Put(0, 7, 2, 0, 0, fx::kPatternBreak, 0, 0);
  bool silencedAtRow4 = false;
  rec.atRowEnd = [&](Tracker& t) {
    // Channels count from 0 here, so kAlt1 + 2 mutes channel 2. The key arrives after row 3 and
    // the effect is checked at the end of row 4.
    if (t.editor.CursorRow == 3) f.host.Type(platform::KeyEvent::Extended(platform::key::kAlt1 + 2));
    if (t.editor.CursorRow == 4) silencedAtRow4 = f.Shadow(0xB2) == 0 && t.replay.ChannelEnabled[2] == 0;
  };
  rec.maxRows = 10;
  int frequencyWritesLater = 0;
  f.host.SetOplListener([&](platform::PcClock, uint8_t reg, uint8_t) {
    // The note in row 0 writes A2 rightfully, so counting starts at row 5, after the mute.
    if (f.t.editor.CursorRow >= 5 && reg == 0xA2) ++frequencyWritesLater;
  });
  PlaySong();
  EXPECT_TRUE(silencedAtRow4);
  EXPECT_EQ(f.t.replay.Speed, 2);
  EXPECT_EQ(rec.rows.size(), 10u) << "neither the key nor the channel's Dxx ended playback";
  EXPECT_EQ(frequencyWritesLater, 0);
}

TEST_F(SequencerTest, AMutedChannelIsSkippedEntirely) {
  MakeSong(1, {0, 0});
  f.t.replay.ChannelEnabled[1] = 0;
  // If this B01 were followed, the second recorded row would be position 1, row 0 instead of
  // position 0, row 1.
  Put(0, 0, 1, 10, 2, fx::kPositionJump, 0, 1);
  Put(0, 1, 1, 10, 2, fx::kSetSpeed, 0, 9);
  rec.maxRows = 3;
  f.Clear();
  PlaySong();
  for (const auto& [reg, value] : f.Writes()) {
    // The silencing at start and end keys the channel on at block 0 (20h) for a moment.
    EXPECT_FALSE(reg == 0xA1 || reg == 0xC1 || (reg == 0xB1 && value != 0x20 && value != 0)) << int(reg);
  }
  EXPECT_EQ(f.t.replay.Speed, 2);
  EXPECT_EQ(PositionAndRowPlayed()[1], std::make_pair(0, 1));
}

// The order entry under the cursor names pattern 0 while CurrentPattern is 1, so the rows show
// that Play Pattern goes by CurrentPattern. B00 only ends the pass after row 40; the order list is
// not walked and StartPosition is not called.
TEST_F(SequencerTest, PlayPatternRestartsTheCurrentPatternAfterABreakWithoutMovingTheOrderCursor) {
  MakeSong(2, {1, 0});
  f.t.editor.OrderCursor = 1;
  f.t.editor.CurrentPattern = 1;
  Put(1, 40, 5, 0, 0, fx::kPositionJump, 0, 0);
  f.t.editor.WorkPattern = f.t.song.Patterns[1];
  // Rows 0 to 40 are 41 rows, then rows 0 and 1 of the second pass, which leaves the cursor on row
  // 2.
  rec.maxRows = 41 + 2;
  editor::PlayCurrentPattern(f.t);
  ASSERT_EQ(rec.rows.size(), 43u);
  EXPECT_EQ(rec.rows[40].row, 40);
  EXPECT_EQ(rec.rows[41].row, 0);
  EXPECT_EQ(rec.rows[41].pattern, 1);
  EXPECT_EQ(f.t.editor.OrderCursor, 1);
  EXPECT_TRUE(rec.positions.empty());
  EXPECT_EQ(f.t.editor.CursorRow, 2);
}

TEST_F(SequencerTest, PlaybackBeginsWithSilencedVoicesAndNoEffectMemory) {
  MakeSong(1, {0});
  // Stale values from an earlier playback. They must give way to 0 for no instrument and 255 for
  // no effect, and an empty row must not change that.
  f.t.replay.ChannelInstrument.fill(3);
  f.t.replay.LastEffect.fill(5);
  rec.maxRows = 1;
  PlaySong();
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(f.t.replay.LastEffect[c], 255);
    EXPECT_EQ(f.t.replay.ChannelInstrument[c], 0);
  }
}

// No playback here: a cell is placed in PlayedPattern and TriggerCell is called on it directly, so
// the register writes are those of one cell.
struct TriggerTest : ::testing::Test {
  ReplayFixture f;
};

TEST_F(TriggerTest, TheLoadedInstrumentsLevelsComeBackOnlyAfterAVolumeEffect) {
  f.t.song.InstrumentNumber(4)[song::Instrument::ModScaleLevel] = 0x40 | 12;
  f.t.song.InstrumentNumber(4)[song::Instrument::CarScaleLevel] = 7;
  replay::LoadInstrument(f.t, 0, 4);
  replay::SetVoiceLevels(f.t, 0, 40, 40);
  // The cell names the instrument already loaded and has no note, so a restore writes just the two
  // level registers, 40h and 43h, and no full reload.
  f.SetCell(0, 0, 0, 4);
  const struct {
    uint8_t lastEffect;
    bool restored;
  } cases[] = {{fx::kSlideUp, false}, {fx::kVolumeSlide, true}, {255, false}, {fx::kSetVolume, true},
               {fx::kVolumeSlide5, true}, {fx::kVolumeSlide6, true}};
  for (const auto& c : cases) {
    // Set anew for each case, since an earlier restore would have changed the levels. Clear has to
    // follow, or these writes would count as TriggerCell's.
    replay::SetVoiceLevels(f.t, 0, 40, 40);
    f.Clear();
    f.t.replay.LastEffect[0] = c.lastEffect;
    replay::TriggerCell(f.t, 0, 0);
    if (c.restored) {
      EXPECT_EQ(f.Writes(), (std::vector<testing::RegWrite>{{0x40, 0x40 | 12}, {0x43, 7}})) << int(c.lastEffect);
    } else {
      EXPECT_TRUE(f.Writes().empty()) << int(c.lastEffect);
    }
  }
}

TEST_F(TriggerTest, AnInstrumentAloneReloadsAndCutsWithoutStartingANote) {
  replay::LoadInstrument(f.t, 0, 1);
  replay::KeyOnNote(f.t, 0, 5);
  // A value to recognise instrument 2 by in register C0h once it has replaced instrument 1.
  f.t.song.InstrumentNumber(2)[song::Instrument::FeedbackConnection] = 0x0E;
  f.SetCell(0, 0, 0, 2);
  replay::TriggerCell(f.t, 0, 0);
  EXPECT_EQ(f.t.replay.ChannelInstrument[0], 2);
  EXPECT_EQ(f.Shadow(0xB0), 0x00);
  EXPECT_EQ(f.Shadow(0xC0), 0x0E);
}

// With parameter 00 the target is kept, yet LastNote still moves to 20. Note 5 is then below 20,
// so the direction is down; when 5 comes again it equals LastNote and counts as up. Parameter 10
// shows that a nonzero x alone is enough. The first two cells write no register, so the sounding
// note is not restarted.
TEST_F(TriggerTest, PortamentoWithANoteSetsTheTargetOnlyWithAParameter) {
  auto& r = f.t.replay;
  r.LastNote[0] = 10;
  r.PortamentoTarget[0] = 0x1234;
  f.SetCell(0, 0, 20, 0, fx::kPortamento, 0, 0);
  f.Clear();
  replay::TriggerCell(f.t, 0, 0);
  EXPECT_TRUE(f.Writes().empty());
  EXPECT_EQ(r.PortamentoTarget[0], 0x1234);
  EXPECT_EQ(r.LastNote[0], 20);

  f.SetCell(0, 0, 5, 0, fx::kPortamento, 0, 4);
  replay::TriggerCell(f.t, 0, 0);
  EXPECT_TRUE(f.Writes().empty());
  EXPECT_EQ(r.PortamentoTarget[0], replay::NoteTable[5]);
  EXPECT_EQ(r.PortamentoUp[0], 0);
  f.SetCell(0, 0, 5, 0, fx::kPortamento, 1, 0);
  replay::TriggerCell(f.t, 0, 0);
  EXPECT_EQ(r.PortamentoUp[0], 1) << "the same note counts as upward";
}

TEST_F(TriggerTest, OutOfRangeNotesAndInstrumentsCountAsNone) {
  f.SetCell(0, 0, 37, 32);
  f.Clear();
  replay::TriggerCell(f.t, 0, 0);
  EXPECT_TRUE(f.Writes().empty());
  // LastNote matters beyond this cell, because a later portamento takes its direction from it.
  EXPECT_EQ(f.t.replay.LastNote[0], 0);
}

}  // namespace
}  // namespace fennick
