// The audio clock: follows the device's stream between callbacks, never goes back, and carries
// on seamlessly on the steady clock.
#include <gtest/gtest.h>

#include <thread>

#include "host/audio/audio_clock.h"

namespace fennick::host {
namespace {

constexpr int64_t kMs = 1000000;
int64_t Clocks(int64_t ns) { return AudioClock::ClocksIn(ns); }

TEST(AudioClock, SteadyRunsInRealTimeFromItsStart) {
  AudioClock c;
  c.Reset(5 * kMs, 0);
  EXPECT_EQ(c.Now(5 * kMs), 0u);
  EXPECT_EQ(c.Now(1005 * kMs), platform::kPcClockHz);
  EXPECT_EQ(c.Now(3 * kMs), platform::kPcClockHz) << "an earlier time reads no earlier value";
  EXPECT_EQ(AudioClock::ClocksIn(AudioClock::NanosecondsIn(12345)), 12345);
}

TEST(AudioClock, DeviceReadingMovesBetweenCallbacksAndWaitsAtTheBufferEnd) {
  AudioClock c;
  c.Reset(0, 0);
  const platform::PcClock lead = 24000, buffer = 11932;  // about 10 ms
  c.DeviceProgress(100 * kMs, 50000, 50000 + buffer, lead);
  EXPECT_EQ(c.CurrentSource(), AudioClock::Source::Device);
  EXPECT_EQ(c.Now(100 * kMs), 50000 + lead);
  EXPECT_EQ(c.Now(104 * kMs), 50000 + lead + Clocks(4 * kMs));
  // The next callback is late: the reading waits at the end of the buffer.
  EXPECT_EQ(c.Now(130 * kMs), 50000 + buffer + lead);
  c.DeviceProgress(131 * kMs, 50000 + buffer, 50000 + 2 * buffer, lead);
  EXPECT_EQ(c.Now(131 * kMs), 50000 + buffer + lead);
  EXPECT_EQ(c.Now(133 * kMs), 50000 + buffer + lead + Clocks(2 * kMs));
}

TEST(AudioClock, SwitchingSourcesKeepsTheReadingContinuousAndMonotonic) {
  AudioClock c;
  c.Reset(0, 0);
  c.DeviceProgress(10 * kMs, 1000, 13000, 24000);
  const platform::PcClock beforeLoss = c.Now(40 * kMs);  // waiting at the buffer's end
  c.SwitchToSteady(40 * kMs);
  EXPECT_EQ(c.CurrentSource(), AudioClock::Source::Steady);
  EXPECT_EQ(c.Now(40 * kMs), beforeLoss);
  EXPECT_EQ(c.Now(50 * kMs), beforeLoss + Clocks(10 * kMs));
  // A device taking over behind the steady reading: the reading holds until the device has
  // caught up, then follows it.
  const platform::PcClock steady = c.Now(60 * kMs);
  c.DeviceProgress(60 * kMs, steady - 24000 - 3000, steady - 24000 - 3000 + 12000, 24000);
  EXPECT_EQ(c.Now(60 * kMs), steady);
  EXPECT_EQ(c.Now(61 * kMs), steady);
  EXPECT_EQ(c.Now(65 * kMs), steady - 3000 + Clocks(5 * kMs));
}

TEST(AudioClock, ReadersOnOtherThreadsNeverSeeItGoBack) {
  AudioClock c;
  c.Reset(0, 0);
  std::atomic<bool> done{false};
  std::atomic<int64_t> ns{0};
  std::thread writer([&] {
    // Callbacks with jitter: early, late, and a buffer that overlaps the last.
    platform::PcClock consumed = 0;
    for (int i = 0; i < 20000; ++i) {
      const int64_t t = ns.fetch_add((i % 3 == 0 ? 2 : 12) * kMs) + (i % 3 == 0 ? 2 : 12) * kMs;
      c.DeviceProgress(t, consumed, consumed + 11932, 24000);
      consumed += (i % 5 == 0) ? 11000 : 11932;
      if (i % 1000 == 999) c.SwitchToSteady(t);
    }
    done = true;
  });
  std::vector<std::thread> readers;
  std::atomic<int> backwards{0};
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      platform::PcClock last = 0;
      while (!done) {
        const platform::PcClock now = c.Now(ns.load());
        if (now < last) ++backwards;
        last = now;
      }
    });
  }
  writer.join();
  for (auto& t : readers) t.join();
  EXPECT_EQ(backwards, 0);
}

}  // namespace
}  // namespace fennick::host
