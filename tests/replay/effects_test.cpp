// Effects, tick by tick on one channel: what each leaves in the registers and in the
// sequencer's state.
#include <gtest/gtest.h>

#include "replay/effects.h"
#include "replay/voice.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

using testing::ReplayFixture;

// Applies one effect at a chosen tick by calling ApplyEffect directly, without running the
// sequencer. The tests therefore set by hand what an effect builds on, such as LastNote, the
// portamento target and direction, or the volume remainder.
struct EffectsTest : ::testing::Test {
  ReplayFixture f;
  static constexpr int kRow = 10;
  void Effect(int channel, int e, int x, int y) { f.SetCell(kRow, channel, 0, 0, e, x, y); }
  void Tick(int channel, int tick) { replay::ApplyEffect(f.t, channel, kRow, tick); }
  // The note whose frequency the channel holds, 0 for a word that is no note.
  int NoteInChannel(int channel) {
    // The mask keeps the ten F-number bits and three block bits and drops the key-on bit, so a
    // note is recognised whether it is keyed on or not.
    const uint16_t w = f.Word(channel) & 0x1FFF;
    for (int n = 0; n <= 36; ++n) {
      if ((replay::NoteTable[static_cast<size_t>(n)] & 0x1FFF) == w) return n;
    }
    // The frequency lies between table entries, as it can during a slide.
    return -1;
  }
  // LastNote is set as well because the arpeggio counts its steps from it, not from the frequency
  // in the registers.
  void StartNote(int channel, int note) {
    replay::KeyOnNote(f.t, channel, note);
    f.t.replay.LastNote[static_cast<size_t>(channel)] = static_cast<uint16_t>(note);
  }
};

// The name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
struct ArpeggioCase {
  const char* name;
  int base, x, y;
  std::vector<int> notesForTicks0To7;
};

class ArpeggioTest : public EffectsTest, public ::testing::WithParamInterface<ArpeggioCase> {};

// From tick 1 the step follows the tick modulo 3: 1 plays base + x, 2 plays base + y and 0 the
// base. Base 1 with 3 and 7 gives 4, 8, 1 and then repeats.
TEST_P(ArpeggioTest, CyclesBaseXYFromTick1AndLeavesTick0) {
  const ArpeggioCase& c = GetParam();
  StartNote(0, c.base);
  Effect(0, replay::effect::kArpeggio, c.x, c.y);
  std::vector<int> notes;
  for (int tick = 0; tick <= 7; ++tick) {
    Tick(0, tick);
    notes.push_back(NoteInChannel(0));
  }
  EXPECT_EQ(notes, c.notesForTicks0To7);
  EXPECT_EQ(f.Shadow(0xB0) & 0x20, 0x20) << "the note stays keyed on";
}

// Notes are held to the top of the table: 30 + 15 = 45 becomes 36. With both parameters zero the
// effect is idle, but a single zero still takes its step and plays the base note.
INSTANTIATE_TEST_SUITE_P(
    Arpeggio, ArpeggioTest,
    ::testing::Values(ArpeggioCase{"C1With037", 1, 3, 7, {1, 4, 8, 1, 4, 8, 1, 4}},
                      ArpeggioCase{"ClampedAtB3", 30, 15, 0, {30, 36, 30, 30, 36, 30, 30, 36}},
                      ArpeggioCase{"ZeroParameterDoesNothing", 12, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12}},
                      ArpeggioCase{"OnlyX", 12, 5, 0, {12, 17, 12, 12, 17, 12, 12, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectsTest, ArpeggioWithNoNoteYetWritesFrequencyWordZeroOnItsBaseStep) {
  f.t.replay.LastNote[1] = 0;
  Effect(1, replay::effect::kArpeggio, 0, 5);
  Tick(1, 2);
  EXPECT_EQ(NoteInChannel(1), 5);
  Tick(1, 3);
  // Tick 3 is a base step, and base note 0 writes a word that is zero as a whole, key-on bit
  // included.
  EXPECT_EQ(f.Word(1), 0);
}

TEST_F(EffectsTest, SlideUpAndDownActOnEveryTickIncludingTick0) {
  StartNote(0, 1);  // F-number 343
  Effect(0, replay::effect::kSlideUp, 0, 1);
  for (int tick = 0; tick <= 7; ++tick) Tick(0, tick);
  // One unit on each of eight ticks, tick 0 included. The slide down then starts from 351 and
  // takes 2 on each of three ticks.
  EXPECT_EQ(replay::FrequencyNumber(f.Word(0)), 343 + 8);
  Effect(0, replay::effect::kSlideDown, 0, 2);
  for (int tick = 0; tick <= 2; ++tick) Tick(0, tick);
  EXPECT_EQ(replay::FrequencyNumber(f.Word(0)), 351 - 6);
}

TEST_F(EffectsTest, PortamentoSlidesToTheTargetAndStopsExactlyOnIt) {
  StartNote(0, 1);
  f.t.replay.PortamentoTarget[0] = replay::NoteTable[3];  // D-1, F-number 385
  // The direction is stored apart from the target and must agree with it, since it tells on which
  // side the target has been passed.
  f.t.replay.PortamentoUp[0] = 1;
  Effect(0, replay::effect::kPortamento, 1, 0);
  std::vector<int> fnumbers;
  for (int tick = 0; tick <= 4; ++tick) {
    Tick(0, tick);
    fnumbers.push_back(replay::FrequencyNumber(f.Word(0)));
  }
  // The parameter is x * 16 + y, here 16: 343 becomes 359, then 375, and 391 would pass the
  // target, so the slide stops at 385.
  EXPECT_EQ(fnumbers, (std::vector<int>{359, 375, 385, 385, 385}));
  EXPECT_EQ(f.Word(0), replay::NoteTable[3]);

  f.t.replay.PortamentoTarget[0] = replay::NoteTable[1];
  f.t.replay.PortamentoUp[0] = 0;
  Effect(0, replay::effect::kPortamento, 2, 0);
  // At 32 per tick the way down is 385, 353, and then 321, which is below 343 and is replaced by
  // the target.
  for (int tick = 0; tick <= 2; ++tick) Tick(0, tick);
  EXPECT_EQ(f.Word(0), replay::NoteTable[1]);
}

TEST_F(EffectsTest, PortamentoDownAcrossABlockBorrowsAndStillStopsOnTheTarget) {
  StartNote(0, 13);                                        // C-2: block 3, 343
  f.t.replay.PortamentoTarget[0] = replay::NoteTable[12];  // B-1: block 2, 647
  f.t.replay.PortamentoUp[0] = 0;
  Effect(0, replay::effect::kPortamento, 0, 4);
  Tick(0, 0);  // 339 borrows to 678 in block 2, above 647: slides on
  EXPECT_EQ(replay::FrequencyBlock(f.Word(0)), 2);
  EXPECT_EQ(replay::FrequencyNumber(f.Word(0)), 678);
  // From 678 seven ticks of 4 lead to 650; the eighth would give 646, below the target, and stops
  // at 647. The block counts in the comparison, as 678 in block 2 is lower than 343 in block 3.
  for (int tick = 1; tick <= 8; ++tick) Tick(0, tick);
  EXPECT_EQ(f.Word(0), replay::NoteTable[12]);
}

// Levels are attenuations: 0 is the loudest and 63 the quietest, so y raises the number and x
// lowers it.
struct VolumeCase {
  const char* name;
  int x, y;
  int startLevel;
  std::vector<int> levelsAfterTicks0To7;
};

class VolumeSlideTest : public EffectsTest, public ::testing::WithParamInterface<VolumeCase> {};

// Each tick adds the parameter to the remainder, moves the level by a quarter of the sum and keeps
// what is left. With y = 3 the sums are 3, 6, 5 and 4, so the level moves by 0, 1, 1 and 1 before
// the cycle repeats.
TEST_P(VolumeSlideTest, MovesBothLevelsByQuarterStepsWithCarriedRemainders) {
  const VolumeCase& c = GetParam();
  replay::SetVoiceLevels(f.t, 2, static_cast<uint8_t>(c.startLevel), static_cast<uint8_t>(c.startLevel));
  // A remainder left from before would shift the ticks on which the level moves.
  f.t.replay.VolumeSlideRemainder[2] = 0;
  Effect(2, replay::effect::kVolumeSlide, c.x, c.y);
  std::vector<int> levels;
  for (int tick = 0; tick <= 7; ++tick) {
    Tick(2, tick);
    EXPECT_EQ(f.t.replay.ModulatorLevel[2], f.t.replay.CarrierLevel[2]);
    levels.push_back(f.t.replay.CarrierLevel[2]);
  }
  EXPECT_EQ(levels, c.levelsAfterTicks0To7);
  // Register 0x45 is the carrier of channel 2; the mask leaves out the two key-scaling bits above
  // the level.
  EXPECT_EQ(f.Shadow(0x45) & 0x3F, levels.back()) << "the carrier register follows";
}

INSTANTIATE_TEST_SUITE_P(
    VolumeSlide, VolumeSlideTest,
    ::testing::Values(VolumeCase{"A01QuieterBy2PerRow", 0, 1, 20, {20, 20, 20, 21, 21, 21, 21, 22}},
                      VolumeCase{"A10LouderBy2PerRow", 1, 0, 20, {20, 20, 20, 19, 19, 19, 19, 18}},
                      VolumeCase{"A11NoChange", 1, 1, 20, {20, 20, 20, 20, 20, 20, 20, 20}},
                      VolumeCase{"A03SixStepsPerRow", 0, 3, 20, {20, 21, 22, 23, 23, 24, 25, 26}},
                      VolumeCase{"StopsAt63", 0, 15, 60, {63, 63, 63, 63, 63, 63, 63, 63}},
                      VolumeCase{"StopsAt0", 15, 0, 5, {2, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectsTest, A03RemaindersRunThreeTwoOneZero) {
  Effect(0, replay::effect::kVolumeSlide5, 0, 3);
  f.t.replay.VolumeSlideRemainder[0] = 0;
  std::vector<int> remainders;
  for (int tick = 0; tick <= 7; ++tick) {
    Tick(0, tick);
    remainders.push_back(f.t.replay.VolumeSlideRemainder[0]);
  }
  // The sums 3, 6, 5 and 4 leave these remainders when divided by four.
  EXPECT_EQ(remainders, (std::vector<int>{3, 2, 1, 0, 3, 2, 1, 0}));
}

// The level is 63 minus the parameter x * 16 + y, held at 0: 0x20 is 32 and gives 31, while 0x40
// and 0x7F are beyond the range and give 0.
TEST_F(EffectsTest, SetVolumeGivesBothOperatorsTheSameLevel) {
  const struct {
    int x, y, level;
  } cases[] = {{0, 0, 63}, {2, 0, 31}, {3, 15, 0}, {4, 0, 0}, {7, 15, 0}};
  for (const auto& c : cases) {
    Effect(3, replay::effect::kSetVolume, c.x, c.y);
    Tick(3, 0);
    EXPECT_EQ(f.t.replay.ModulatorLevel[3], c.level) << c.x << c.y;
    EXPECT_EQ(f.t.replay.CarrierLevel[3], c.level) << c.x << c.y;
  }
}

TEST_F(EffectsTest, SetSpeedTakesOnly1To31) {
  const struct {
    int x, y, speed;
  } cases[] = {{0, 0, 7}, {2, 0, 7}, {15, 15, 7}, {0, 1, 1}, {1, 15, 31}, {0, 9, 9}};
  for (const auto& c : cases) {
    // Set again for each case, so that a refused value shows as 7 and not as the speed of the case
    // before. The refused ones are 0, 32 and 255.
    f.t.replay.Speed = 7;
    Effect(0, replay::effect::kSetSpeed, c.x, c.y);
    Tick(0, 3);
    EXPECT_EQ(f.t.replay.Speed, c.speed) << c.x << c.y;
  }
}

TEST_F(EffectsTest, PositionJumpAndPatternBreakEndThePatternWithTheirHexParameter) {
  auto& r = f.t.replay;
  Effect(0, replay::effect::kPositionJump, 1, 2);
  Tick(0, 0);
  EXPECT_EQ(r.EndOfPattern, 1);
  EXPECT_EQ(r.JumpFlag, 1);
  EXPECT_EQ(r.JumpTarget, 0x12);
  // Cleared by hand because both effects set this flag, and the one left by the jump would hide a
  // pattern break that failed to set it.
  r.EndOfPattern = 0;
  Effect(1, replay::effect::kPatternBreak, 1, 0);
  Tick(1, 4);
  EXPECT_EQ(r.EndOfPattern, 1);
  // The digits 1 and 0 are read as hexadecimal 0x10, row 16, not as decimal 10.
  EXPECT_EQ(r.StartRow, 16);
}

TEST_F(EffectsTest, ReleaseKeysTheNoteOffAndUnusedNumbersDoNothing) {
  StartNote(4, 10);
  for (int e : {4, 7, 9, 14, 16, 200}) {
    Effect(4, e, 3, 3);
    // Drops the writes recorded so far, such as those of StartNote, so that what remains comes
    // from this one tick.
    f.Clear();
    Tick(4, 1);
    EXPECT_TRUE(f.Writes().empty()) << "effect " << e;
  }
  Effect(4, replay::effect::kRelease, 0, 0);
  Tick(4, 0);
  // Bit 0x20 of register 0xB4 is the key-on bit of channel 4, which StartNote had set.
  EXPECT_EQ(f.Shadow(0xB4) & 0x20, 0);
}

}  // namespace
}  // namespace fennick
