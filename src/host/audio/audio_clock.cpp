// The audio clock: a sequence-locked reading, evaluated against the steady clock.
#include "host/audio/audio_clock.h"

#include <algorithm>

namespace fennick::host {

int64_t AudioClock::ClocksIn(int64_t ns) {
  if (ns <= 0) return 0;
  // Multiplied in 128 bits, because nanoseconds times the clock rate can outgrow 64. The result is
  // rounded down.
  return static_cast<int64_t>(static_cast<__int128>(ns) * platform::kPcClockHz / 1000000000);
}

int64_t AudioClock::NanosecondsIn(int64_t clocks) {
  if (clocks <= 0) return 0;
  // Rounded up, so that waiting this long reaches the clock.
  return static_cast<int64_t>((static_cast<__int128>(clocks) * 1000000000 + platform::kPcClockHz - 1) /
                              platform::kPcClockHz);
}

void AudioClock::Reset(int64_t ns, platform::PcClock at) {
  Store({Source::Steady, ns, static_cast<int64_t>(at), INT64_MAX});
  // Set outright, so Reset can take the reading back; Now() by itself only raises it.
  lastReading_.store(at, std::memory_order_relaxed);
}

void AudioClock::SwitchToSteady(int64_t ns) {
  // Read before the new state is stored, so the steady clock starts exactly where the old source
  // stood.
  const auto now = static_cast<int64_t>(Now(ns));
  Store({Source::Steady, ns, now, INT64_MAX});
}

void AudioClock::DeviceProgress(int64_t ns, platform::PcClock consumed,
                                platform::PcClock consumedAfter, platform::PcClock lead) {
  // The max keeps the limit from falling below the base.
  Store({Source::Device, ns, static_cast<int64_t>(consumed + lead),
         static_cast<int64_t>(std::max(consumed, consumedAfter) + lead)});
}

platform::PcClock AudioClock::Now(int64_t ns) const {
  const auto value = static_cast<uint64_t>(std::max<int64_t>(0, Evaluate(Load(), ns)));
  // Readings taken on different threads, or across a change of source, never go back.
  uint64_t last = lastReading_.load(std::memory_order_relaxed);
  // A failed exchange reloads `last`, so the loop ends once this value is stored or another thread
  // has recorded one at least as high. If 1000 is recorded and this thread computes 990, it
  // returns 1000.
  while (value > last &&
         !lastReading_.compare_exchange_weak(last, value, std::memory_order_relaxed)) {
  }
  return std::max(value, last);
}

AudioClock::Source AudioClock::CurrentSource() const { return Load().source; }

// A time before the anchor counts as no movement. With base 1000 and limit 1500, 800 clocks later
// the reading is 1500.
int64_t AudioClock::Evaluate(const Reading& r, int64_t ns) {
  const int64_t moved = r.base + ClocksIn(ns - r.anchorNs);
  return std::min(moved, r.limit);
}

AudioClock::Reading AudioClock::Load() const {
  for (;;) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before & 1) continue;
    Reading r{static_cast<Source>(source_.load(std::memory_order_relaxed)),
              anchorNs_.load(std::memory_order_relaxed), base_.load(std::memory_order_relaxed),
              limit_.load(std::memory_order_relaxed)};
    // Keeps the field reads ahead of the second look at the sequence; an unchanged even number
    // then means they belong together.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) == before) return r;
  }
}

void AudioClock::Store(const Reading& r) {
  // A plain load and store, not an atomic increment, which is why writers must not overlap.
  const uint32_t s = sequence_.load(std::memory_order_relaxed);
  sequence_.store(s + 1, std::memory_order_relaxed);
  // Makes the odd number visible before any new field, so a reader that catches one of them tries
  // again.
  std::atomic_thread_fence(std::memory_order_release);
  source_.store(static_cast<uint8_t>(r.source), std::memory_order_relaxed);
  anchorNs_.store(r.anchorNs, std::memory_order_relaxed);
  base_.store(r.base, std::memory_order_relaxed);
  limit_.store(r.limit, std::memory_order_relaxed);
  sequence_.store(s + 2, std::memory_order_release);
}

}  // namespace fennick::host
