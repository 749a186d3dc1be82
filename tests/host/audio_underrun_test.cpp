// The underrun detector on scripted callback timelines: a stream of 4 ms buffers whose
// callbacks come when a scripted server takes them. The lag (real time less the sound
// delivered) is what a server's behaviour does to the callback times: it jitters, wanders with
// the server's clock, spikes when a callback is late and the server waits, and steps up for good
// when the server played silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/audio/underrun_detector.h"

namespace fennick::host {
namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kFrames = 192;  // 4 ms
constexpr int64_t kBufferNs = 4000000;
constexpr int64_t kMs = 1000000;

struct Timeline {
  const char* name;
  int seconds;
  // The lag (ns) at callback k, and whether the device flags an underrun there.
  std::function<int64_t(int k)> lag;
  std::function<bool(int k)> flagged;
  uint64_t underruns;
  double gapMs;  // sound lost in all, within a quarter of a millisecond (0: none)
};

int At(double seconds) { return static_cast<int>(seconds * 1e9 / kBufferNs); }

// A deterministic jitter of up to 0.3 ms, as a server's wake-ups give.
int64_t Jitter(int k) { return static_cast<int64_t>((k * 7919 % 300) * 1000); }

// A callback late by `ms` at callback `k0`, the server waiting for it (the next ones come at
// once until the queue is full again): a spike in the lag and nothing lost.
int64_t LateCovered(int k, int k0, double ms) { return k == k0 ? static_cast<int64_t>(ms * kMs) : 0; }

// A gap of `ms`: callback `k0` came that much later than the 6 ms the server's queue held, and
// the lag stays up by the gap once the queue is full again.
int64_t Gap(int k, int k0, double ms) {
  if (k < k0) return 0;
  return static_cast<int64_t>((k == k0 ? 6 + ms : ms) * kMs);
}

auto Never = [](int) { return false; };

std::vector<Timeline> Timelines() {
  return {
      {"steady", 10, [](int k) { return Jitter(k); }, Never, 0, 0},
      {"server clock half a percent slow, catching up every 2 s", 10,
       [](int k) {
         const int64_t t = k * kBufferNs;
         return Jitter(k) + (t % (2000 * kMs)) / 200;
       },
       Never, 0, 0},
      {"server clock half a percent fast", 10,
       [](int k) { return Jitter(k) - k * kBufferNs / 200; }, Never, 0, 0},
      {"a server taking buffers in a rhythm of its own, its clock fast", 20,
       [](int k) {
         const int64_t rhythm[] = {0, 1200, 2400, 600, 1800};
         return rhythm[k % 5] * 1000 - k * kBufferNs / 2000;
       },
       Never, 0, 0},
      {"late callbacks the queue covered", 10,
       [](int k) { return Jitter(k) + LateCovered(k, At(3), 6) + LateCovered(k, At(6), 3); }, Never, 0, 0},
      {"a late server catching up within a tenth of a second", 10,
       [](int k) { return Jitter(k) + ((k >= At(4) && k < At(4.08)) ? 1500 * kMs / 1000 : 0); },
       Never, 0, 0},
      {"one gap of a millisecond", 10, [](int k) { return Jitter(k) + Gap(k, At(5), 1); }, Never, 1, 1},
      {"two gaps", 10, [](int k) { return Jitter(k) + Gap(k, At(3), 2) + Gap(k, At(7), 5); }, Never, 2, 7},
      {"gaps closer together than a quarter second count once", 10,
       [](int k) { return Jitter(k) + Gap(k, At(5), 1) + Gap(k, At(5.1), 1); }, Never, 1, 2},
      {"a gap while the server's clock is slow", 10,
       [](int k) { return Jitter(k) + k * kBufferNs / 500 + Gap(k, At(5), 0.6); }, Never, 1, 0.6},
      {"a stall at the start is no gap", 10,
       [](int k) { return Jitter(k) + (k >= 2 ? 1350 * kMs : 0); }, Never, 0, 0},
      {"underruns the device reports are counted once each", 10,
       [](int k) { return Jitter(k) + Gap(k, At(4), 2); },
       [](int k) { return k == At(4) || k == At(8); }, 2, 2},
  };
}

void PrintTo(const Timeline& tl, std::ostream* os) { *os << tl.name; }

class UnderrunTimeline : public ::testing::TestWithParam<Timeline> {};

TEST_P(UnderrunTimeline, CountsTheGapsAndNothingElse) {
  const Timeline& tl = GetParam();
  UnderrunDetector detector(kRate, kFrames);
  const int64_t start = 5000 * kMs;
  uint64_t underruns = 0;
  int64_t gapNs = 0;
  const int callbacks = tl.seconds * 250;
  for (int k = 0; k < callbacks; ++k) {
    const int64_t ns = start + k * kBufferNs + tl.lag(k);
    const auto r = detector.Callback(ns, static_cast<uint64_t>(k) * kFrames, tl.flagged(k));
    underruns += r.underrun;
    gapNs += r.gapNs;
  }
  EXPECT_EQ(underruns, tl.underruns);
  EXPECT_NEAR(static_cast<double>(gapNs) / kMs, tl.gapMs, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Audio, UnderrunTimeline, ::testing::ValuesIn(Timelines()),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(UnderrunDetector, TheThresholdGrowsWithLargeBuffersOnly) {
  EXPECT_EQ(UnderrunDetector(48000, 48).ThresholdNs(), kMs / 4);
  EXPECT_EQ(UnderrunDetector(48000, 192).ThresholdNs(), kMs / 4);
  EXPECT_EQ(UnderrunDetector(48000, 4800).ThresholdNs(), 100 * kMs / 40);
}

}  // namespace
}  // namespace fennick::host
