// Gaps in a stream's sound told from the times of its callbacks alone. A sound server does not
// always say when a stream ran dry (RtAudio's PulseAudio output never does), but a stream that
// blocks until the server takes its buffer is called back as the server consumes: the stream's
// lag, real time since the start less the sound delivered, stays level while it plays and rises
// for good by the length of any gap the server filled with silence. A gap needs a late callback
// first (the server's queue ran out while nobody delivered), so only a callback interval longer
// than a buffer and a half is looked at (a server may take buffers in a rhythm of its own, some
// a quarter late): the lag's floor over a quarter of a second after it (after the last of a
// burst of late ones) against its floor over the few buffers just before. A server that is merely late catches up
// within that time and leaves no step; one whose clock wanders (a null sink's does, by up to
// half a percent) moves the floor too little in so short a time.
//
// Not thread-safe: the stream's callback feeds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fennick::host {

class UnderrunDetector {
 public:
  struct Result {
    bool underrun = false;  // a gap (or a reported underrun) to count
    int64_t gapNs = 0;      // sound lost, as far as measured
  };

  // A stream of `rate` frames per second, `bufferFrames` frames per callback.
  UnderrunDetector(unsigned rate, unsigned bufferFrames);

  // A callback at `ns`, with `framesBefore` frames delivered before it; `flagged` when the
  // device itself reports an underrun (counted at once, and not a second time by its gap).
  Result Callback(int64_t ns, uint64_t framesBefore, bool flagged);

  int64_t ThresholdNs() const { return thresholdNs_; }

 private:
  double LagAt(int64_t ns, uint64_t frames) const;
  // The lowest lag of the callbacks from `fromNs` on (and before `untilNs`).
  double FloorSince(int64_t fromNs) const;
  double FloorBefore(int64_t fromNs, int64_t untilNs) const;

  const double nsPerFrame_;
  const int64_t bufferNs_;
  const int64_t settleFrames_;  // the start (a server filling its buffer, waking its sink)
  const int64_t lateNs_;        // a callback interval that could have let the server run dry
  const int64_t beforeNs_;      // the floor before a late callback is taken over this long
  const int64_t afterNs_;       // and after it over this long
  const int64_t thresholdNs_;   // a rise of the floor by more than this is a gap

  bool started_ = false;
  int64_t firstNs_ = 0;
  int64_t lastNs_ = 0;

  // The recent lags, for the floor before a late callback.
  struct Point {
    int64_t ns;
    double lag;
  };
  static constexpr size_t kHistory = 512;
  std::array<Point, kHistory> history_{};
  size_t historyCount_ = 0;  // points stored so far (the ring keeps the last kHistory)

  // A late callback being looked at.
  bool watching_ = false;
  bool watchFlagged_ = false;
  double floorBefore_ = 0;
  int64_t watchStartNs_ = 0;
  int64_t watchUntilNs_ = 0;
};

}  // namespace fennick::host
