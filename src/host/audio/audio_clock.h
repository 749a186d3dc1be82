// The emulated PC clock of the real-time program: while a device plays, the position of the
// audio stream (interpolated between its callbacks) plus a fixed lead; without one, a steady
// clock carried on from the last reading. Read from any thread, without locks; always
// monotonic, and continuous when the source changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/host.h"

namespace fennick::host {

class AudioClock {
 public:
  enum class Source : uint8_t { Steady, Device };

  // PC clocks that `ns` nanoseconds of real time last.
  static int64_t ClocksIn(int64_t ns);
  static int64_t NanosecondsIn(int64_t clocks);

  // The writers below must not run concurrently with each other (the audio side serialises
  // them); Now() may run concurrently with anything.

  // Steady, reading `at` at time `ns`.
  void Reset(int64_t ns, platform::PcClock at);
  // Steady from here on, carrying on from the reading at time `ns`.
  void SwitchToSteady(int64_t ns);
  // A device callback at time `ns`: the stream has consumed everything before PC clock
  // `consumed` and will have consumed everything before `consumedAfter` when this callback's
  // buffer is used up. The reading is `consumed + lead`, moving in real time up to
  // `consumedAfter + lead` and waiting there for the next callback.
  void DeviceProgress(int64_t ns, platform::PcClock consumed, platform::PcClock consumedAfter,
                      platform::PcClock lead);

  platform::PcClock Now(int64_t ns) const;
  Source CurrentSource() const;

 private:
  struct Reading {
    Source source;
    int64_t anchorNs;
    int64_t base;
    int64_t limit;
  };
  Reading Load() const;
  void Store(const Reading& r);
  static int64_t Evaluate(const Reading& r, int64_t ns);

  // A sequence lock: odd while a writer is between its stores.
  std::atomic<uint32_t> sequence_{0};
  std::atomic<uint8_t> source_{0};
  std::atomic<int64_t> anchorNs_{0};
  std::atomic<int64_t> base_{0};
  std::atomic<int64_t> limit_{INT64_MAX};
  mutable std::atomic<uint64_t> lastReading_{0};  // what Now() has returned so far, at most
};

}  // namespace fennick::host
