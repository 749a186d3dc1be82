// Rhythm mode switched on or off while channels 7 and 8 sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "session.h"

namespace {

using opl2_test::Session;

// Operator registers of slot `slot` at `base` (20, 40, 60, 80, E0).
uint8_t Op(uint8_t base, int slot) { return static_cast<uint8_t>(base + slot + 2 * (slot / 6)); }

// A patch on one slot, MULT 1 and TL `tl`: AR 15 and held at level 0, or when `fading`, decaying
// at once to the off zone and muted there with the key held (DR 15, SL 15, no sustain).
void Patch(Session& s, int slot, uint8_t tl, bool fading = false) {
  s.W(Op(0x20, slot), fading ? 0x01 : 0x21); s.Run(2);
  s.W(Op(0x40, slot), tl); s.Run(2);
  s.W(Op(0x60, slot), fading ? 0xFF : 0xF0); s.Run(2);
  s.W(Op(0x80, slot), fading ? 0xFF : 0x0F); s.Run(2);
}

// Slots 16 and 17 reach the output one sample after the rest of their computation; their weight
// (double as snare and cymbal, single as carriers) is the one in force when they are added, so
// the first output after the switch carries the last computation before it at the new weight.
TEST(Opl2RhythmSwitch, CarriersOfChannelsSevenAndEightTakeTheWeightOfTheSampleThatHearsThem) {
  struct Case {
    const char* name;
    uint8_t bdBefore, bdAfter;
    int weightBefore, weightAfter;
  };
  const Case cases[] = {{"rhythm on", 0x00, 0x20, 1, 2}, {"rhythm off", 0x20, 0x00, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Channel 7 alone: a muted modulator (it falls to 511 with the key held) and a carrier at
    // 30 dB, small enough that doubled values stay exact in the DAC word.
    auto setup = [&c](Session& s) {
      s.W(0xBD, c.bdBefore); s.Run(2);
      Patch(s, 13, 0x3F, true);
      Patch(s, 16, 40);
      s.KeyOn(7, 0x200, 5);
      s.Run(3000);
    };
    // A first run finds two computations in a row that give slot 16 clearly non-zero values.
    Session look;
    setup(look);
    ASSERT_EQ(look.Level(13), 511);
    const uint64_t start = look.chip.SamplePosition();
    std::vector<int> values;  // values[k]: slot 16's value in computation start + k - 1
    for (int k = 0; k < 1000; ++k) values.push_back(look.Step(16));
    size_t i = 1;
    while (i < values.size() && (std::abs(values[i - 1]) < 20 || std::abs(values[i]) < 20)) ++i;
    ASSERT_LT(i, values.size());
    // values[i - 1] and values[i] are computations start + i - 2 and start + i - 1: write at
    // n = start + i, where they are heard in samples n and n + 1.
    Session s;
    setup(s);
    const uint64_t n = start + i;
    s.Run(n - s.chip.SamplePosition());
    s.W(0xBD, c.bdAfter);
    s.Run(2);
    EXPECT_EQ(s.out[n], c.weightBefore * values[i - 1]) << "sample n: computation n-2's slot 16";
    EXPECT_EQ(s.out[n + 1], c.weightAfter * values[i]) << "sample n+1: computation n-1's slot 16";
  }
}

// In rhythm mode the hi-hat and tom values do not go into the feedback history of channels 7 and
// 8; the history is the last melodic computation's when rhythm mode ends. Two runs whose hi-hat
// and tom differ while rhythm mode is on give the same modulators after it.
TEST(Opl2RhythmSwitch, HiHatAndTomLeaveTheFeedbackHistoryOfChannelsSevenAndEight) {
  struct Run {
    std::vector<int> during, after;  // values of slots 13 and 14, interleaved
  };
  auto run = [](bool vary) {
    Session s;
    for (int slot : {13, 14}) Patch(s, slot, 0x00);
    for (int slot : {16, 17}) Patch(s, slot, 0x3F);
    s.W(0xC7, 0x0F); s.Run(2);  // FB 7, additive
    s.W(0xC8, 0x0F); s.Run(2);
    s.KeyOn(7, 0x155, 4); s.Run(2);
    s.KeyOn(8, 0x2A3, 4);
    s.Run(1000);
    s.W(0xBD, 0x20); s.Run(3);
    if (vary) {
      s.W(Op(0x20, 17), 0x2B); s.Run(2);  // cymbal phase (and so the hi-hat): MULT 11
      s.W(Op(0x40, 14), 0x10); s.Run(2);  // tom level
    } else {
      s.Run(4);
    }
    Run r;
    for (int i = 0; i < 300; ++i) {
      s.Run(1);
      r.during.push_back(s.chip.Probe(13).lastOutput);
      r.during.push_back(s.chip.Probe(14).lastOutput);
    }
    s.W(Op(0x40, 14), 0x00); s.Run(1);  // tom level back from the first melodic computation on
    s.W(0xBD, 0x00);
    s.Run(1);  // the last rhythm computation
    for (int i = 0; i < 300; ++i) {
      s.Run(1);
      r.after.push_back(s.chip.Probe(13).lastOutput);
      r.after.push_back(s.chip.Probe(14).lastOutput);
    }
    return r;
  };
  const Run plain = run(false), varied = run(true);
  ASSERT_NE(plain.during, varied.during);
  EXPECT_EQ(plain.after, varied.after);
}

// The hi-hat reads bits of slot 17's phase from the previous computation; in the first computation
// in rhythm mode it reads them from slot 0's phase of the same computation instead. Here slots 13
// and 17 stand still at phase 0 (F-number 0), and slot 0 is either still too (X = 0) or at a phase
// with c5 = 1 and c3 = 0 (X = 1): only the first hi-hat value differs, in sign.
TEST(Opl2RhythmSwitch, FirstHiHatInRhythmModeReadsSlotZerosPhase) {
  auto hiHat = [](bool slot0Moves, uint64_t& at) {
    Session s;
    Patch(s, 13, 0x00);
    s.KeyOn(7, 0, 4); s.Run(2);
    // Channel 0 keyed off: its phase runs all the same, one step of the 10-bit phase per 4 samples.
    s.W(0x20, 0x01); s.Run(2);
    s.W(0xA0, 0x00); s.Run(2);
    s.W(0xB0, slot0Moves ? 0x01 : 0x00);  // F 256, block 0
    s.Run(2);
    if (at == 0) {
      // Phases 32-39 have c5 = 1 and c3 = 0; the next computation's phase is within a step.
      for (int i = 0; i < 400 && ((s.chip.Probe(0).phase >> 9) < 33 || (s.chip.Probe(0).phase >> 9) > 38); ++i) s.Run(1);
      at = s.chip.SamplePosition();
    }
    s.Run(at - s.chip.SamplePosition());
    s.W(0xBD, 0x20);
    s.Run(1);  // computation at - 1, before rhythm mode
    std::vector<int> values;
    for (int i = 0; i < 4; ++i) values.push_back(s.Step(13));
    return values;
  };
  uint64_t at = 0;
  const std::vector<int> moving = hiHat(true, at), still = hiHat(false, at);
  EXPECT_GT(still[0], 0);
  EXPECT_LT(moving[0], 0);
  EXPECT_EQ(std::vector<int>(moving.begin() + 1, moving.end()), std::vector<int>(still.begin() + 1, still.end()));
}

// The noise register runs on through melodic stretches (where nothing reads it): a hi-hat keyed
// after rhythm mode comes on hears the same noise as one on a chip that was in rhythm mode all
// along, after a short stretch and after one of about 20 s.
TEST(Opl2RhythmSwitch, TheNoiseRunsOnThroughMelodicStretches) {
  for (uint64_t melodic : {uint64_t{500}, uint64_t{1'000'003}}) {
    SCOPED_TRACE(melodic);
    auto hiHat = [melodic](bool rhythmAllAlong) {
      Session s;
      s.W(0xBD, rhythmAllAlong ? 0x20 : 0x00); s.Run(2);
      Patch(s, 13, 0x00);
      s.W(0xA7, 0x44); s.Run(2);
      s.W(0xB7, 0x0A); s.Run(2);  // key off: the phase runs, nothing sounds
      s.Run(melodic);
      s.W(0xBD, 0x20); s.Run(100);
      s.W(0xBD, 0x21);  // the hi-hat
      s.Run(4000);
      return std::vector<int16_t>(s.out.end() - 4000, s.out.end());
    };
    const std::vector<int16_t> along = hiHat(true);
    EXPECT_GT(std::count_if(along.begin(), along.end(), [](int16_t v) { return v != 0; }), 1000);
    EXPECT_EQ(hiHat(false), along);
  }
}

}  // namespace
