// Measured properties of the chip's sound: ROMs, DAC, waveforms, pitch, feedback, key-scale
// level, waveform-select enable, register aliases, reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "opl2/chip.h"
#include "opl2/tables.h"
#include "session.h"

namespace {

using opl2_test::Session;

// The ROM formulas, computed independently of the chip's tables.
int LogSin(int i) { return static_cast<int>(std::lround(-std::log2(std::sin((i + 0.5) * std::numbers::pi / 512)) * 256)); }
// Fraction of a power of two scaled to 1024, without the leading one: i = 128 gives 0.41421 *
// 1024, rounded to 424.
int Exp(int i) { return static_cast<int>(std::lround((std::pow(2.0, i / 256.0) - 1) * 1024)); }
// Turns a logarithmic attenuation into a linear value. The low 8 bits pick the mantissa, read
// backwards because a larger t is quieter, and the bits above halve the result: t = 0 gives 2 *
// (1024 + 1018) = 4084 and t = 256 gives 2042. From 3072 on the shift would leave nothing anyway.
int Magnitude(int t) { return t >= 3072 ? 0 : (2 * (1024 + Exp(255 - (t & 255)))) >> (t >> 8); }

TEST(Opl2Roms, TablesFollowTheDieFormulasAndCheckValues) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(opl2::tables::kLogSin[i], LogSin(i)) << i;
    EXPECT_EQ(opl2::tables::kExp[i], Exp(i)) << i;
  }
  // Literal values catch a mistake that the formulas above and the chip's tables might share.
  EXPECT_EQ(opl2::tables::kLogSin[0], 2137);
  EXPECT_EQ(opl2::tables::kLogSin[0x34], 425);
  EXPECT_EQ(opl2::tables::kLogSin[0xD0], 16);
  EXPECT_EQ(opl2::tables::kExp[128], 424);
  const std::pair<int, int> magnitudes[] = {{0, 4084}, {256, 2042}, {2137, 12}, {2048, 15}, {3071, 1}, {3072, 0}};
  for (auto [t, m] : magnitudes) EXPECT_EQ(opl2::tables::kSignedExp[t], m) << t;
}

// The step doubles with each power of two beyond the exact range of -512 to 511. For 5000 it is
// 16, so 5000 becomes 4992 and -5000 becomes -5008, as rounding goes towards minus infinity. Sums
// are clamped to 16 bits first: 40000 becomes 32767, then 32704 at step 64.
TEST(Opl2Dac, KeepsTenSignificantBitsRoundingDown) {
  const std::pair<int, int> cases[] = {{511, 511},     {512, 512},     {513, 512},     {-512, -512},
                                       {-513, -514},   {1001, 1000},   {1023, 1022},   {1027, 1024},
                                       {5000, 4992},   {-5000, -5008}, {16383, 16352}, {16447, 16384},
                                       {32767, 32704}, {40000, 32704}, {-40000, -32768}, {0, 0}, {-1, -1}};
  for (auto [sum, word] : cases) EXPECT_EQ(opl2::DacWord(sum), word) << sum;
}

// Slot 0 (channel 0's modulator) at full level with F = 512, block 1, MULT 1 advances its phase
// by exactly one step per sample, so one period visits every table entry.
TEST(Opl2Waveforms, OperatorValuesOverOnePeriodFollowTheWaveformTable) {
  for (int ws = 0; ws < 4; ++ws) {
    SCOPED_TRACE(ws);
    Session s;
    // Has to come before the 0xE0 write, which is dropped while waveform select is disabled.
    s.W(0x01, 0x20); s.Run(2);
    s.W(0x20, 0x21); s.Run(2);
    s.W(0x40, 0x00); s.Run(2);
    s.W(0x60, 0xF0); s.Run(2);
    s.W(0x80, 0x0F); s.Run(2);
    s.W(0xE0, static_cast<uint8_t>(ws)); s.Run(2);
    s.KeyOn(0, 512, 1);
    // The expected values contain no envelope attenuation, so the attack has to be over before the
    // comparison starts.
    s.Run(8);
    int checked = 0;
    // More than the 1024 steps of a period, so the wrap back to phase 0 is compared too.
    for (int n = 0; n < 1100; ++n) {
      // Read before Step, which moves the phase on; the other order would pair each value with the
      // following phase.
      const int phase = static_cast<int>(s.chip.Probe(0).phase >> 9);
      const int value = s.Step(0);
      const int i = phase & 255;
      // Bit 8 runs the quarter-wave table backwards and bit 9 marks the second half. Phase 300 has
      // i = 44 with mirror set, so it reads entry 211.
      const bool mirror = phase & 256, upper = phase & 512;
      const int m = Magnitude(LogSin(mirror ? 255 - i : i));
      int expected = 0;
      switch (ws) {
        // The negative half is the one's complement, not the negation: magnitude 12 becomes -13,
        // and a silent entry would give -1.
        case 0: expected = upper ? -m - 1 : m; break;
        case 1: expected = upper ? 0 : m; break;
        case 2: expected = m; break;
        case 3: expected = mirror ? 0 : Magnitude(LogSin(i)); break;
      }
      ASSERT_EQ(value, expected) << "phase " << phase;
      ++checked;
    }
    EXPECT_EQ(checked, 1100);
  }
}

TEST(Opl2Waveforms, SineCheckValues) {
  Session s;
  s.W(0x20, 0x21); s.Run(2);
  s.W(0x60, 0xF0); s.Run(2);
  s.KeyOn(0, 512, 1);
  s.Run(8);
  // The filler lies outside the range of operator values, so a phase that was never visited fails
  // its check.
  std::vector<int> byPhase(1024, 99999);
  for (int n = 0; n < 1024; ++n) {
    const int phase = static_cast<int>(s.chip.Probe(0).phase >> 9);
    byPhase[phase] = s.Step(0);
  }
  // Mirroring maps 384 to entry 127 and not 128, which is why it gives 2880 where phase 128 gives
  // 2896.
  const std::pair<int, int> checks[] = {{0, 12}, {1, 37}, {64, 1575}, {128, 2896}, {255, 4084},
                                        {256, 4084}, {384, 2880}, {511, 12}, {512, -13}, {768, -4085}};
  for (auto [phase, value] : checks) EXPECT_EQ(byPhase[phase], value) << phase;
}

// Rising zero crossings of the output over one second give the note's frequency.
double MeasuredFrequency(int fnum, int block, int mult) {
  Session s;
  s.CarrierOnly(static_cast<uint8_t>(mult));
  s.KeyOn(0, fnum, block);
  s.Run(100);
  const size_t start = s.out.size();
  s.Run(49716);
  int crossings = 0;
  for (size_t i = start + 1; i < s.out.size(); ++i) crossings += s.out[i - 1] < 0 && s.out[i] >= 0;
  // Crossings are whole numbers over about one second, so the result is only good to roughly 1 Hz;
  // the tolerances of the callers allow for that.
  return crossings * opl2::kSampleRate / 49716.0;
}

TEST(Opl2Pitch, FrequencyFollowsFnumberBlockAndMultiplier) {
  struct Case {
    int fnum, block, mult;
    double factor;  // the multiplier table: 0 -> 1/2, 11 -> 10, 13 -> 12, 14 -> 15
  };
  const Case cases[] = {{580, 4, 1, 1},  {577, 4, 1, 1},  {1023, 2, 0, 0.5}, {300, 5, 11, 10},
                        {300, 5, 13, 12}, {300, 4, 14, 15}, {256, 6, 3, 3},   {700, 1, 7, 7}};
  for (const Case& c : cases) {
    // For F 580, block 4 and factor 1 this is 580 * 16 * 49716 / 1048576, about 440 Hz.
    const double expected = c.fnum * std::ldexp(1.0, c.block) * c.factor * opl2::kSampleRate / std::ldexp(1.0, 20);
    EXPECT_NEAR(MeasuredFrequency(c.fnum, c.block, c.mult), expected, 2.0)
        << "F " << c.fnum << " block " << c.block << " MULT " << c.mult;
  }
  // F=580, block 4, MULT 1 is A 440.
  EXPECT_NEAR(MeasuredFrequency(580, 4, 1), 440.0, 1.0);
}

// Power of the output at harmonic k of f0 (Goertzel).
double HarmonicPower(const std::vector<int16_t>& x, size_t from, double f0, int k) {
  const double w = 2 * std::numbers::pi * f0 * k / opl2::kSampleRate;
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < x.size(); ++i) {
    const double s0 = x[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The result isn't normalised for the number of samples, so only powers taken over the same
  // stretch of output can be compared.
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST(Opl2Feedback, RaisingFeedbackMovesEnergyIntoHarmonics) {
  auto harmonicRatio = [](int fb) {
    Session s;  // modulator heard alone: additive connection, carrier silent
    s.W(0x20, 0x21); s.Run(2);
    s.W(0x60, 0xF0); s.Run(2);
    s.W(0x43, 0x3F); s.Run(2);
    // Bit 0 selects the additive connection and the feedback amount sits above it, so fb = 6
    // writes 0x0D.
    s.W(0xC0, static_cast<uint8_t>(0x01 | (fb << 1))); s.Run(2);
    s.KeyOn(0, 580, 4);
    s.Run(200);
    const size_t from = s.out.size();
    s.Run(49716);
    const double f0 = 580 * 16.0 * opl2::kSampleRate / (1 << 20);
    double harmonics = 0;
    for (int k = 2; k <= 6; ++k) harmonics += HarmonicPower(s.out, from, f0, k);
    // Dividing by the fundamental cancels both the loudness and the window length.
    return harmonics / HarmonicPower(s.out, from, f0, 1);
  };
  const double r0 = harmonicRatio(0), r2 = harmonicRatio(2), r4 = harmonicRatio(4), r6 = harmonicRatio(6);
  EXPECT_LT(r0, 1e-4);  // a plain sine
  EXPECT_GT(r2, r0 * 100);
  EXPECT_GT(r4, r2 * 4);
  EXPECT_GT(r6, r4);
}

TEST(Opl2KeyScaleLevel, AttenuatesByTheDocumentedAmounts) {
  struct Case {
    int block, fnum, ksl, units;  // attenuation in envelope units (0.1875 dB)
  };
  // The register codes aren't in order of strength: for the same note code 3 gives 104 units, code
  // 1 gives 52 and code 2 only 26.
  const Case cases[] = {{4, 580, 3, 104}, {4, 580, 1, 52}, {4, 580, 2, 26}, {4, 580, 0, 0},
                        {7, 1023, 3, 224}, {5, 512, 3, 128}, {3, 1023, 3, 96}, {0, 1023, 3, 0}};
  auto peak = [](const Case& c, int ksl) {
    Session s;
    s.CarrierOnly();
    s.W(0x43, static_cast<uint8_t>(ksl << 6)); s.Run(2);
    s.KeyOn(0, c.fnum, c.block);
    s.Run(10);
    int p = 0;
    // Long enough for the lowest note to reach its peak: F 1023 in block 0 at multiplier 1 has a
    // period of about 1025 samples.
    for (int n = 0; n < 4000; ++n) p = std::max(p, s.Step(3));
    return p;
  };
  for (const Case& c : cases) {
    const double measured = 20 * std::log10(double(peak(c, c.ksl)) / peak(c, 0));
    // 32 units halve the amplitude, so 104 units are expected at about -19.6 dB.
    const double expected = -c.units * 6.02 / 32;
    EXPECT_NEAR(measured, expected, 0.3) << "block " << c.block << " F " << c.fnum << " KSL " << c.ksl;
  }
}

// Output of a carrier-alone note with the given waveform writes, WSE as set by `wse` steps.
std::vector<int16_t> WaveformRun(const std::vector<std::pair<uint8_t, uint8_t>>& writes) {
  Session s;
  s.CarrierOnly();
  for (auto [reg, value] : writes) {
    s.W(reg, value);
    s.Run(2);
  }
  // Whole outputs are compared, lead-in included, so the setup and the extra writes together must
  // fit into these 100 samples.
  s.Run(100 - s.chip.SamplePosition());  // key-on at the same position whatever came before
  s.KeyOn(0, 580, 4);
  s.Run(3000);
  return s.out;
}

TEST(Opl2WaveSelect, WritesAreDroppedWhileDisabledAndStoredWaveformsStay) {
  const auto sine = WaveformRun({});
  const auto half = WaveformRun({{0x01, 0x20}, {0xE3, 0x01}});
  EXPECT_NE(sine, half);
  // Written while WSE is clear: dropped, still a sine.
  EXPECT_EQ(WaveformRun({{0xE3, 0x01}}), sine);
  // Clearing WSE keeps the half-sine selected earlier.
  EXPECT_EQ(WaveformRun({{0x01, 0x20}, {0xE3, 0x01}, {0x01, 0x00}}), half);
  // And a later write while clear is dropped again.
  EXPECT_EQ(WaveformRun({{0x01, 0x20}, {0xE3, 0x01}, {0x01, 0x00}, {0xE3, 0x02}}), half);
}

// The two writes form one key-on, F 0x244 = 580 in block 4. Only channel 0 has a patch, so an
// address pair that reaches it must reproduce the direct output exactly, while 0xAC and 0xBC leave
// it silent.
TEST(Opl2Registers, UnusedChannelAddressesAliasChannelsZeroToTwo) {
  auto run = [](uint8_t a, uint8_t b) {
    Session s;
    s.CarrierOnly();
    s.W(a, 0x44); s.Run(2);
    s.W(b, 0x32);
    s.Run(2000);
    return s.out;
  };
  const auto direct = run(0xA0, 0xB0);
  EXPECT_EQ(run(0xA9, 0xB9), direct);
  EXPECT_EQ(run(0xAE, 0xBE), direct);
  const auto silent = run(0xAC, 0xBC);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t v) { return v == 0; }));
}

TEST(Opl2Chip, ResetReturnsToThePowerOnState) {
  auto play = [](Session& s) {
    // Switches on deep tremolo and vibrato, which the 0xE1 below enables for the carrier. The
    // output then depends on the chip's running counters as well, and a counter that Reset missed
    // would show up as a difference.
    s.W(0xBD, 0xE0); s.Run(2);
    s.CarrierOnly();
    s.W(0x23, 0xE1); s.Run(2);
    s.KeyOn(0, 580, 4);
    s.Run(5000);
  };
  Session fresh;
  play(fresh);
  Session reused;
  play(reused);
  reused.chip.Reset();
  EXPECT_EQ(reused.chip.SamplePosition(), 0u);
  // The recording belongs to the session, not the chip, so Reset leaves the first performance in
  // it.
  reused.out.clear();
  play(reused);
  EXPECT_EQ(reused.out, fresh.out);
}

TEST(Opl2Chip, IdleChipIsSilentAndHasNoHeapState) {
  Session s;
  s.Run(5000);
  EXPECT_TRUE(std::all_of(s.out.begin(), s.out.end(), [](int16_t v) { return v == 0; }));
  // Checked at compile time: giving the chip a member such as std::vector stops the build here.
  static_assert(std::is_trivially_destructible_v<opl2::Chip>, "no owned resources");
}

}  // namespace
