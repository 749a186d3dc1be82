// What the instrument maker's changes do to the sound: a voice is built with the keys, notes
// are previewed between the changes, and the chip's samples rendered from the recorded register
// writes are measured (pitch from zero crossings, level as RMS).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/chip_renderer/chip_renderer.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace key = platform::key;
using platform::PcClock;
using testing::Harness;

constexpr double kChipRate = 3579545.0 / 72.0;
constexpr PcClock kHalfSecond = platform::kPcClockHz / 2;

struct Measure {
  double hz = 0;
  double rms = 0;
};

// Pitch and level of chip samples [first, last): rising zero crossings of the signal less its
// mean, interpolated, over the whole number of periods between the first and the last.
Measure MeasureSamples(const std::vector<int16_t>& samples, size_t first, size_t last) {
  double mean = 0;
  for (size_t i = first; i < last; ++i) mean += samples[i];
  mean /= static_cast<double>(last - first);
  Measure m;
  double power = 0, firstCross = -1, lastCross = -1;
  int crossings = 0;
  for (size_t i = first; i < last; ++i) {
    const double x = samples[i] - mean;
    power += x * x;
    if (i == first) continue;
    const double before = samples[i - 1] - mean;
    if (before < 0 && x >= 0) {
      const double at = static_cast<double>(i - 1) + before / (before - x);
      if (firstCross < 0) firstCross = at;
      lastCross = at;
      ++crossings;
    }
  }
  m.rms = std::sqrt(power / static_cast<double>(last - first));
  if (crossings >= 2) m.hz = (crossings - 1) * kChipRate / (lastCross - firstCross);
  return m;
}

class MakerSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.BootAndRun();
    // A held sine on operator 2 alone: operator 1 stays at volume 0 with no attack, the two
    // operators are heard side by side (Freq. Modulation 0).
    h.Ext(key::kAltI);
    Entry(1, "15");   // Ctrl+A, operator 2 attack
    Entry(19, "15");  // Ctrl+S, sustain level
    Entry(22, "63");  // Ctrl+V, volume
    Entry(21, "1");   // Ctrl+U, the sustain is held
    Entry(18, "15");  // Ctrl+R, the fastest release
    Entry(6, "1");    // Ctrl+F, frequency multiplier
    h.Run();
  }
  void Entry(uint8_t code, std::string_view digits) { h.Key(code).Type(digits).Key(key::kEnter); }

  // Previews C-2 now and lets it sound for half a second; the clock at which it started.
  PcClock SoundHalfASecond() {
    h.Type("q").Run();
    const PcClock start = h.machine.Clock();
    h.host.Type(platform::KeyEvent::Ascii('*'), start + kHalfSecond);  // a key without a note
    h.Run();
    return start;
  }

  std::vector<int16_t> Render() const {
    std::vector<host::StampedWrite> writes;
    for (const auto& w : h.host.OplWrites()) writes.push_back({w.clock, w.reg, w.value});
    const uint64_t samples = h.machine.Clock() / platform::kPcClocksPerChipSample + 1;
    return host::RenderWrites(writes, samples);
  }

  // The steady part of a half-second note: from 0.1 s to 0.45 s after its start.
  static Measure Steady(const std::vector<int16_t>& samples, PcClock start) {
    const auto at = [&](double seconds) {
      return static_cast<size_t>((static_cast<double>(start) / platform::kPcClockHz + seconds) * kChipRate);
    };
    return MeasureSamples(samples, at(0.1), at(0.45));
  }

  Harness h;
};

TEST_F(MakerSoundTest, DoublingTheFrequencyMultiplierDoublesThePitchHeard) {
  const PcClock first = SoundHalfASecond();
  Entry(6, "2");
  const PcClock second = SoundHalfASecond();
  const std::vector<int16_t> samples = Render();

  const Measure a = Steady(samples, first), b = Steady(samples, second);
  const double cTwo = 343 * kChipRate / (1 << 17);  // F-number 343, block 3
  EXPECT_NEAR(a.hz, cTwo, cTwo * 0.005);
  EXPECT_NEAR(b.hz / a.hz, 2.0, 0.01);
  EXPECT_GT(a.rms, 1000) << "the voice sounds";
  EXPECT_NEAR(20 * std::log10(b.rms / a.rms), 0.0, 0.5) << "the level stays";
}

TEST_F(MakerSoundTest, EachVolumeStepIsThreeQuartersOfADecibel) {
  const PcClock loud = SoundHalfASecond();
  Entry(22, "55");
  const PcClock softer = SoundHalfASecond();
  Entry(22, "39");
  const PcClock softest = SoundHalfASecond();
  const std::vector<int16_t> samples = Render();

  const Measure a = Steady(samples, loud), b = Steady(samples, softer), c = Steady(samples, softest);
  EXPECT_NEAR(20 * std::log10(b.rms / a.rms), -6.0, 0.3);
  EXPECT_NEAR(20 * std::log10(c.rms / a.rms), -18.0, 0.5);
  EXPECT_NEAR(b.hz, a.hz, a.hz * 0.005) << "the pitch stays";
}

// A change silences the channel: the previewed note ends, and only the next note key sounds the
// new instrument.
TEST_F(MakerSoundTest, AChangeSilencesTheChannelUntilTheNextNote) {
  const PcClock note = SoundHalfASecond();
  Entry(6, "2");
  h.Run();
  const PcClock changed = h.machine.Clock();
  h.host.Type(platform::KeyEvent::Ascii('*'), changed + kHalfSecond);
  h.Run();
  const std::vector<int16_t> samples = Render();
  const double sounding = Steady(samples, note).rms, after = Steady(samples, changed).rms;
  EXPECT_GT(sounding, 1000);
  EXPECT_LT(20 * std::log10(after / sounding), -50) << "no note sounds after the change";
}

}  // namespace
}  // namespace fennick
