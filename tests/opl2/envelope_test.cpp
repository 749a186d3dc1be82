// Envelope generator timing and state rules, measured on the carrier of channel 0 (slot 3).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "session.h"

namespace {

using opl2_test::Session;
constexpr int kCarrier = 3;

// Levels used by computations from the key-on at `keyPosition` on: levels[i] is the level that
// computation keyPosition + i used (read after generating one sample more).
struct EnvelopeRun {
  std::vector<int> levels;
  int FirstAt(int level) const {
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i] == level) return static_cast<int>(i);
    return -1;
  }
  int FirstAtLeast(int level) const {
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i] >= level) return static_cast<int>(i);
    return -1;
  }
};

// Carrier patch (AM/VIB off), key-on of F=580 at `keyPosition`, levels for `count` computations.
EnvelopeRun Envelope(uint8_t r23, uint8_t r63, uint8_t r83, int keyPosition, int count, int fnum = 580, int block = 4) {
  Session s;
  s.CarrierOnly();
  s.W(0x23, r23); s.Run(2);
  s.W(0x63, r63); s.Run(2);
  s.W(0x83, r83); s.Run(2);
  s.W(0xA0, static_cast<uint8_t>(fnum & 0xFF));
  s.Run(keyPosition - s.chip.SamplePosition());
  s.W(0xB0, static_cast<uint8_t>(0x20 | (block << 2) | (fnum >> 8)));
  EnvelopeRun run;
  s.Run(1);  // now the level used by computation keyPosition is readable
  for (int i = 0; i < count; ++i) {
    run.levels.push_back(s.Level(kCarrier));
    s.Run(1);
  }
  return run;
}

TEST(Opl2Envelope, DecayStepsAtTheDocumentedSamples) {
  // AR 15 key-on at 1000, SL 15: (first computation using the level, level).
  struct Case {
    int dr;
    std::vector<std::pair<int, int>> points;
  };
  const Case cases[] = {
      {1, {{1001, 0}, {2049, 1}, {4097, 2}, {6145, 3}}},
      {2, {{1025, 1}, {2049, 2}, {3073, 3}}},
      {4, {{1281, 1}, {1537, 2}, {1793, 3}, {2305, 4}}},
      {8, {{1009, 1}, {1041, 2}, {1057, 3}, {1073, 4}}},
      {12, {{1003, 1}, {1004, 2}, {1005, 3}, {1007, 4}}},
  };
  for (const Case& c : cases) {
    const EnvelopeRun run = Envelope(0x21, static_cast<uint8_t>(0xF0 | c.dr), 0xFF, 1000, 5300);
    for (auto [sample, level] : c.points) EXPECT_EQ(1000 + run.FirstAt(level), sample) << "DR " << c.dr << " level " << level;
  }
}

// T is an 18-bit counter that steps every second sample and adds its overflow carry back at the
// next step, so after each wrap the value 1 is skipped and every later pass is 524 286 samples.
TEST(Opl2EnvelopeCounter, WrapsWithItsCarryAddedBack) {
  // (sample, T that its computation uses)
  const std::pair<uint64_t, uint32_t> cases[] = {
      {0, 0},          {1, 1},          {2, 1},          {3, 2},          {524'284, 262'142},
      {524'285, 262'143}, {524'286, 262'143}, {524'287, 0},   {524'288, 0}, {524'289, 2},
      {524'290, 2},    {524'291, 3},    {1'048'570, 262'142}, {1'048'571, 262'143}, {1'048'572, 262'143},
      {1'048'573, 0},  {1'048'574, 0},  {1'048'575, 2},  {1'048'576, 2},  {1'048'577, 3},
      {1'572'858, 262'143}, {1'572'859, 0}, {1'572'860, 0}, {1'572'861, 2},
  };
  Session s;
  for (auto [sample, t] : cases) {
    s.Run(sample + 1 - s.chip.SamplePosition());  // computation `sample` is next
    EXPECT_EQ(s.chip.EnvelopeCounter(), t) << "sample " << sample;
  }
}

// The same, seen through an envelope: DR 11 at key code 0 steps in the samples with p = 1 (even
// ones) whose T is odd, so every fourth sample, but six samples apart across each wrap, where T
// runs 262 143, 0, 2, 3.
TEST(Opl2EnvelopeCounter, DecayStepsFollowTheCounterAcrossItsWraps) {
  struct Case {
    int keyPosition;
    std::vector<int> steps;  // the computations that step, in the window
  };
  const Case cases[] = {
      {523'000, {524'278, 524'282, 524'286, 524'292, 524'296, 524'300}},
      {1'047'000, {1'048'564, 1'048'568, 1'048'572, 1'048'578, 1'048'582, 1'048'586}},
  };
  for (const Case& c : cases) {
    const int from = c.steps.front() - 2, to = c.steps.back() + 2;
    const EnvelopeRun run = Envelope(0x21, 0xFB, 0xFF, c.keyPosition, to + 2 - c.keyPosition, 400, 1);
    std::vector<int> steps;
    for (int m = from; m <= to; ++m) {
      // levels[i] is the level computation keyPosition + i used; a step in m shows in m + 1.
      const size_t i = static_cast<size_t>(m - c.keyPosition);
      if (run.levels[i + 1] != run.levels[i]) steps.push_back(m);
    }
    EXPECT_EQ(steps, c.steps) << "key-on at " << c.keyPosition;
    EXPECT_GT(run.levels[static_cast<size_t>(from - c.keyPosition)], 0);
    EXPECT_LT(run.levels.back(), 496);  // still decaying at the end
  }
}

TEST(Opl2Envelope, AttackApproachesZeroExponentially) {
  const EnvelopeRun run = Envelope(0x21, 0xA0, 0xFF, 1000, 200);
  EXPECT_EQ(run.levels[0], 511);  // the key-on sample still uses the old level
  EXPECT_EQ(1000 + run.FirstAt(447), 1005);
  EXPECT_EQ(1000 + run.FirstAt(391), 1013);
  EXPECT_EQ(1000 + run.FirstAt(342), 1017);
  for (size_t i = 1; i < run.levels.size(); ++i) EXPECT_LE(run.levels[i], run.levels[i - 1]);
  EXPECT_EQ(run.levels.back(), 0);
}

TEST(Opl2Envelope, AttackDurationsByEffectiveRate) {
  // Steps from 511 to 0 after the key-on; block 1 with KSR 0 adds nothing to the rate. Rates 52
  // and 56 step in every sample whatever the counter; rate 48 in every other one.
  auto steps = [](uint8_t r23, int ar, int fnum, int block) {
    const EnvelopeRun run = Envelope(r23, static_cast<uint8_t>(ar << 4), 0xFF, 1000, 400, fnum, block);
    EXPECT_EQ(run.levels[0], 511);
    return run.FirstAt(0) - 1;  // the key-on computation itself takes no step
  };
  EXPECT_EQ(steps(0x21, 15, 580, 1), 0);  // rate 60: instant
  EXPECT_NEAR(steps(0x21, 12, 400, 1), 69, 1);
  EXPECT_EQ(steps(0x21, 13, 400, 1), 35);
  EXPECT_EQ(steps(0x21, 14, 400, 1), 19);
  // KSR adds the key code 2 * block + F bit 9: AR 14 becomes rate 57 (block 0) or 59 (block 1),
  // faster again, and AR 14 at key code 4 or more is rate 60: instant.
  const int rate57 = steps(0x31, 14, 580, 0), rate59 = steps(0x31, 14, 580, 1);
  EXPECT_LT(rate57, 19);
  EXPECT_LT(rate59, rate57);
  EXPECT_GT(rate59, 0);
  EXPECT_EQ(steps(0x31, 14, 580, 2), 0);
}

// Level used by each computation after a key-off at `offPosition` of a note sounding at level 0.
std::vector<int> ReleaseLevels(uint8_t rr, int offPosition, int count) {
  Session s;
  s.CarrierOnly();
  s.W(0x83, rr); s.Run(2);
  s.KeyOn(0, 580, 1);
  s.Run(offPosition - s.chip.SamplePosition());
  s.W(0xB0, 0x06);  // key off, block 1
  std::vector<int> levels;
  s.Run(1);
  for (int i = 0; i < count; ++i) {
    levels.push_back(s.Level(kCarrier));
    s.Run(1);
  }
  return levels;
}

TEST(Opl2Envelope, ReleaseDurationsByRate) {
  // From level 0 to the off zone (504, snapped to 511); block 1 with KSR 0 adds nothing.
  const std::pair<int, int> cases[] = {{15, 126}, {14, 252}, {13, 504}, {12, 1008}, {11, 2018}, {10, 4032}};
  for (auto [rr, samples] : cases) {
    const std::vector<int> levels = ReleaseLevels(static_cast<uint8_t>(rr), 3000, 5000);
    int reached = -1;
    for (size_t i = 0; i < levels.size() && reached < 0; ++i)
      if (levels[i] >= 504) reached = static_cast<int>(i);
    EXPECT_NEAR(reached, samples, std::max(2, samples / 250)) << "RR " << rr;
    EXPECT_EQ(levels.back(), 511) << "RR " << rr;
  }
}

TEST(Opl2Envelope, KeyOffDuringAttackReleasesFromTheCurrentLevel) {
  Session s;
  s.CarrierOnly();
  s.W(0x63, 0x80); s.Run(2);   // slow attack
  s.W(0x83, 0x08); s.Run(2);
  s.KeyOn(0, 580, 4);
  s.Run(300);
  const int mid = s.Level(kCarrier);
  ASSERT_GT(mid, 0);
  ASSERT_LT(mid, 511);
  s.W(0xB0, 0x12);
  int previous = mid;
  for (int i = 0; i < 2000; ++i) {
    s.Run(1);
    ASSERT_GE(s.Level(kCarrier), previous - 0) << i;
    ASSERT_LE(s.Level(kCarrier) - previous, 4);
    previous = s.Level(kCarrier);
  }
  EXPECT_GT(previous, mid);
}

TEST(Opl2Envelope, RetriggerAttacksFromTheCurrentLevel) {
  Session s;
  s.CarrierOnly();
  s.W(0x63, 0x70); s.Run(2);   // AR 7: slow enough to watch
  s.W(0x83, 0x0A); s.Run(2);
  s.KeyOn(0, 580, 4);
  s.Run(20000);
  ASSERT_EQ(s.Level(kCarrier), 0);
  s.W(0xB0, 0x12); s.Run(300);  // release part of the way
  const int released = s.Level(kCarrier);
  ASSERT_GT(released, 20);
  s.W(0xB0, 0x32);
  s.Run(4);
  EXPECT_LE(s.Level(kCarrier), released);  // no jump back to 511
  EXPECT_GT(s.Level(kCarrier), 0);
}

TEST(Opl2Envelope, SustainLevelEndsTheDecayAndPercussiveNotesKeepFalling) {
  for (int sl : {2, 8, 15}) {
    const uint8_t r83 = static_cast<uint8_t>(sl << 4 | 0x06);
    const EnvelopeRun held = Envelope(0x21, 0xFA, r83, 1000, 6000);        // EGT 1
    const EnvelopeRun percussive = Envelope(0x01, 0xFA, r83, 1000, 6000);  // EGT 0
    const int floor = sl == 15 ? 496 : 16 * sl;
    EXPECT_GE(held.levels.back(), floor) << sl;
    EXPECT_LE(held.levels.back(), floor + 3) << sl;
    if (sl != 15) {
      EXPECT_GT(percussive.levels.back(), floor + 16) << sl;
    }
  }
}

// Note select decides which F-number bit joins the key code, and so the key-scale rate; it applies
// at once, without a new F-number write.
TEST(Opl2Envelope, NoteSelectPicksTheKeyCodeBit) {
  auto decayTime = [](bool nts) {
    Session s;
    s.CarrierOnly();
    s.W(0x23, 0x31); s.Run(2);  // KSR on
    s.W(0x63, 0xFA); s.Run(2);  // DR 10
    s.W(0x83, 0xF0); s.Run(2);
    s.KeyOn(0, 0x100, 7);       // F bit 9 = 0, bit 8 = 1
    s.Run(4);
    if (nts) s.W(0x08, 0x40);
    const uint64_t start = s.chip.SamplePosition();
    while (s.Level(kCarrier) < 400) s.Run(1);
    return double(s.chip.SamplePosition() - start);
  };
  // Effective rate 40 + 14 = 54 (1.5 units per sample) or 40 + 15 = 55 (1.75).
  EXPECT_NEAR(decayTime(false), 400 / 1.5, 400 / 1.5 * 0.03);
  EXPECT_NEAR(decayTime(true), 400 / 1.75, 400 / 1.75 * 0.03);
}

}  // namespace
