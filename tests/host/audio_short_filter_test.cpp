// The short rate converter: each output sample at its exact input time (no delay), close to the
// ideal across the audible band, and never taking input further ahead than it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/audio/short_filter.h"
#include "opl2/timing.h"

namespace fennick::host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Input: a sine of `hz` at the chip's rate, counting what was taken.
struct SineInput {
  double hz;
  double rate;
  size_t taken = 0;
  static void Fill(void* self, int16_t* out, size_t n) {
    auto* s = static_cast<SineInput*>(self);
    for (size_t i = 0; i < n; ++i, ++s->taken)
      out[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * kPi * s->hz * static_cast<double>(s->taken) / s->rate)));
  }
};

struct Case {
  double outputRate;
  double hz;
  double worstDb;  // the largest error allowed, relative to the sine's amplitude
};

class ShortFilterAccuracy : public ::testing::TestWithParam<Case> {};

TEST_P(ShortFilterAccuracy, EachOutputIsTheSineAtItsOwnInputTime) {
  const Case c = GetParam();
  ShortFilter filter(opl2::kSampleRate, c.outputRate);
  SineInput input{c.hz, opl2::kSampleRate};
  std::vector<float> out;
  // Periods of uneven sizes, as devices ask for them.
  for (size_t n : {128, 64, 1, 333, 128, 2048, 7, 4096, 128}) {
    std::vector<float> piece(n);
    filter.Output(piece.data(), n, &SineInput::Fill, &input);
    out.insert(out.end(), piece.begin(), piece.end());
    // Never further ahead than the window of the last sample.
    const double lastTime = static_cast<double>(out.size() - 1) * opl2::kSampleRate / c.outputRate;
    EXPECT_LE(static_cast<double>(input.taken), std::floor(lastTime) + ShortFilter::LookAhead());
  }
  double worst = 0;
  for (size_t i = 100; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / c.outputRate;
    worst = std::max(worst, std::fabs(out[i] - 0.5 * std::sin(2 * kPi * c.hz * t)));
  }
  EXPECT_LT(20 * std::log10(worst / 0.5), c.worstDb) << c.hz << " Hz to " << c.outputRate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ShortFilterAccuracy,
    ::testing::Values(Case{48000, 440, -75}, Case{48000, 5000, -75}, Case{48000, 12000, -75},
                      Case{48000, 18000, -75}, Case{44100, 440, -75}, Case{44100, 12000, -75},
                      Case{96000, 440, -75}, Case{96000, 15000, -75}));

TEST(ShortFilter, ASteadyInputGivesASteadyOutput) {
  ShortFilter filter(opl2::kSampleRate, 48000);
  auto fill = [](void*, int16_t* out, size_t n) { std::fill(out, out + n, int16_t{8192}); };
  std::vector<float> out(4800);
  filter.Output(out.data(), out.size(), fill, nullptr);
  for (size_t i = 100; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.25, 1e-5) << i;
}

}  // namespace
}  // namespace fennick::host
