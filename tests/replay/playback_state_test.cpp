// The playback state as a value: taken at every row start, equal where the song plays on alike,
// different wherever something that shapes the sound differs.
#include <gtest/gtest.h>

#include "editor/pattern_store.h"
#include "editor/play_commands.h"
#include "replay/effects.h"
#include "replay/playback_state.h"
#include "replay/voice.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

namespace fx = replay::effect;

struct StateRecorder : testing::PlaybackRecorder {
  struct Start {
    replay::PlaybackState state;
    platform::PcClock clock;
    size_t writes;  // register writes made before the row
  };
  StateRecorder(const host::HeadlessHost& h, const platform::Machine& m) : host(h), machine(m) {}
  void RowStarts(const replay::PlaybackState& state) override {
    starts.push_back({state, machine.Clock(), host.OplWrites().size()});
  }
  const host::HeadlessHost& host;
  const platform::Machine& machine;
  std::vector<Start> starts;
};

struct PlaybackStateTest : ::testing::Test {
  testing::ReplayFixture f;
  StateRecorder rec{f.host, f.machine};

  // Positions 0 and 1 of one row each: a note in channel 0, and in pattern 1 a speed of 3 that
  // the first pass starts without.
  void SetUp() override {
    ASSERT_TRUE(editor::EnsurePattern(f.t, 1));
    f.t.song.OrderList[0] = 0;
    f.t.song.OrderList[1] = 1;
    f.t.song.SongLength = 2;
    f.t.song.RestartPosition = 0;
    for (int p = 0; p < 2; ++p) {
      f.t.song.Patterns[p].At(0, 0) = song::PatternCell{static_cast<uint8_t>(5 + p), 1, 0, 0, 0};
      f.t.song.Patterns[p].At(0, 8) = song::PatternCell{0, 0, fx::kPatternBreak, 0, 0};
    }
    f.t.song.Patterns[1].At(0, 7) = song::PatternCell{0, 0, fx::kSetSpeed, 0, 3};
    rec.PutInFront(f.t);
  }
  void PlaySong(size_t rows) {
    rec.maxRows = rows;
    f.t.editor.WorkPattern = f.t.song.Patterns[f.t.editor.CurrentPattern];
    f.host.ClearOplWrites();
    f.t.replay.FrameFlag = 1;  // as after a frame between playbacks: the first wait returns at once
    editor::PlaySongFromPosition(f.t);
  }
  // The writes from row start `from` to row start `to`, each at its distance from `from`.
  std::vector<host::OplWriteRecord> WritesBetween(size_t from, size_t to) const {
    std::vector<host::OplWriteRecord> out;
    const auto& all = f.host.OplWrites();
    for (size_t i = rec.starts[from].writes; i < rec.starts[to].writes; ++i) {
      out.push_back({all[i].clock - rec.starts[from].clock, all[i].reg, all[i].value});
    }
    return out;
  }
};

TEST_F(PlaybackStateTest, EveryRowStartIsReportedWithItsPlaceAndTheReplaysState) {
  PlaySong(4);
  ASSERT_EQ(rec.starts.size(), 4u);
  for (size_t i = 0; i < rec.starts.size(); ++i) {
    const replay::PlaybackState& s = rec.starts[i].state;
    EXPECT_EQ(s.position, i % 2) << i;
    EXPECT_EQ(s.row, 0) << i;
    EXPECT_EQ(s.tick, 0) << i;
    EXPECT_FALSE(s.endsPattern) << i;  // the D00 each row holds is not at a row's start yet
  }
  // The first row follows a frame signalled before playback began; the others come right after
  // their frame, with the timer a whole frame minus the acknowledgement away.
  EXPECT_TRUE(rec.starts[0].state.framePending);
  EXPECT_FALSE(rec.starts[2].state.framePending);
  EXPECT_EQ(rec.starts[2].state.clocksToNextFrame, rec.starts[3].state.clocksToNextFrame);
  EXPECT_EQ(rec.starts[1].state.speed, 7);
  EXPECT_EQ(rec.starts[2].state.speed, 3);
  EXPECT_EQ(rec.starts[2].state.channelInstrument[0], 1);
  EXPECT_EQ(rec.starts[2].state.lastNote[0], 6);
  EXPECT_EQ(rec.starts[2].state.registers[0xA0], replay::NoteTable[6] & 0xFF);
}

TEST_F(PlaybackStateTest, EqualStatesPlayOnWithTheSameWritesAtTheSameDistances) {
  PlaySong(7);
  ASSERT_EQ(rec.starts.size(), 7u);
  // Position 0 in the first pass: the pending frame, speed 7, silenced voices. In the second
  // pass and after, every pass begins alike.
  EXPECT_NE(rec.starts[0].state, rec.starts[2].state);
  EXPECT_EQ(rec.starts[2].state, rec.starts[4].state);
  EXPECT_EQ(rec.starts[4].state, rec.starts[6].state);
  EXPECT_NE(rec.starts[2].state, rec.starts[3].state);  // another position
  EXPECT_NE(WritesBetween(0, 2), WritesBetween(2, 4));
  EXPECT_EQ(WritesBetween(2, 4), WritesBetween(4, 6));
  EXPECT_FALSE(WritesBetween(2, 4).empty());
}

// Each field that shapes what follows makes two states differ.
TEST_F(PlaybackStateTest, AnyDifferenceThatShapesTheSoundMakesStatesDiffer) {
  PlaySong(3);
  const replay::PlaybackState base = rec.starts[2].state;
  const std::vector<std::pair<const char*, void (*)(replay::PlaybackState&)>> changes = {
      {"position", [](replay::PlaybackState& s) { s.position = 1; }},
      {"row", [](replay::PlaybackState& s) { s.row = 5; }},
      {"tick", [](replay::PlaybackState& s) { s.tick = 2; }},
      {"speed", [](replay::PlaybackState& s) { s.speed = 6; }},
      {"muted voice", [](replay::PlaybackState& s) { s.channelEnabled[4] = 0; }},
      {"instrument", [](replay::PlaybackState& s) { s.channelInstrument[2] = 4; }},
      {"level", [](replay::PlaybackState& s) { s.carrierLevel[0] = 9; }},
      {"last effect", [](replay::PlaybackState& s) { s.lastEffect[0] = 10; }},
      {"portamento", [](replay::PlaybackState& s) { s.portamentoTarget[3] = 0x2957; }},
      {"register", [](replay::PlaybackState& s) { s.registers[0xA3] ^= 1; }},
      {"frame phase", [](replay::PlaybackState& s) { s.clocksToNextFrame -= 1; }},
  };
  for (const auto& [name, change] : changes) {
    replay::PlaybackState other = base;
    change(other);
    EXPECT_NE(base, other) << name;
  }
}

// Between positions the previous pattern's jump has been acted on; within a row, after tick 0,
// the row's own Bxx and Dxx belong to the state.
TEST(PlaybackStateTake, AJumpCountsOnlyOnceTheRowHasMadeIt) {
  testing::ReplayFixture f;
  f.t.replay.JumpFlag = 1;
  f.t.replay.JumpTarget = 3;
  f.t.replay.EndOfPattern = 1;
  f.t.replay.StartRow = 16;
  f.t.replay.VolumeSlideRemainder[2] = 3;
  const replay::PlaybackState atStart = replay::TakePlaybackState(f.t, 3, 16);
  EXPECT_FALSE(atStart.endsPattern);
  EXPECT_EQ(atStart.jumpTarget, -1);
  EXPECT_EQ(atStart.breakRow, 0);
  EXPECT_EQ(atStart.volumeSlideRemainder[2], 0);
  f.t.replay.JumpFlag = 0;
  f.t.replay.EndOfPattern = 0;
  f.t.replay.StartRow = 0;
  f.t.replay.VolumeSlideRemainder[2] = 0;
  EXPECT_EQ(replay::TakePlaybackState(f.t, 3, 16), atStart);

  f.t.replay.JumpFlag = 1;
  f.t.replay.EndOfPattern = 1;
  f.t.replay.StartRow = 16;
  const replay::PlaybackState inRow = replay::TakePlaybackState(f.t, 0, 10, 2);
  EXPECT_TRUE(inRow.endsPattern);
  EXPECT_EQ(inRow.jumpTarget, 3);
  EXPECT_EQ(inRow.breakRow, 16);
}

}  // namespace
}  // namespace fennick
