// The underrun detector: the lag's floor before and after each late callback.
#include "host/audio/underrun_detector.h"

#include <algorithm>
#include <limits>

namespace fennick::host {
namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kLongestWatchNs = 1000 * kMs;

}  // namespace

UnderrunDetector::UnderrunDetector(unsigned rate, unsigned bufferFrames)
    : nsPerFrame_(1e9 / std::max(1u, rate)),
      bufferNs_(static_cast<int64_t>(std::max(1u, bufferFrames) * nsPerFrame_)),
      settleFrames_(static_cast<int64_t>(rate / 2)),
      lateNs_(bufferNs_ + bufferNs_ / 2),
      beforeNs_(std::max<int64_t>(20 * kMs, 3 * bufferNs_)),
      afterNs_(std::max<int64_t>(250 * kMs, 8 * bufferNs_)),
      thresholdNs_(std::max<int64_t>(kMs / 4, bufferNs_ / 40)) {}

double UnderrunDetector::LagAt(int64_t ns, uint64_t frames) const {
  return static_cast<double>(ns - firstNs_) - static_cast<double>(frames) * nsPerFrame_;
}

double UnderrunDetector::FloorBefore(int64_t fromNs, int64_t untilNs) const {
  double floor = std::numeric_limits<double>::infinity();
  const size_t n = std::min(historyCount_, kHistory);
  for (size_t i = 0; i < n; ++i) {
    const Point& p = history_[(historyCount_ - 1 - i) % kHistory];
    if (p.ns < fromNs) break;
    if (p.ns < untilNs) floor = std::min(floor, p.lag);
  }
  return floor;
}

double UnderrunDetector::FloorSince(int64_t fromNs) const {
  return FloorBefore(fromNs, std::numeric_limits<int64_t>::max());
}

UnderrunDetector::Result UnderrunDetector::Callback(int64_t ns, uint64_t framesBefore, bool flagged) {
  Result result;
  if (flagged) result.underrun = true;
  if (!started_) {
    started_ = true;
    firstNs_ = lastNs_ = ns;
  }
  const int64_t interval = ns - lastNs_;
  lastNs_ = ns;
  if (static_cast<int64_t>(framesBefore) < settleFrames_) return result;
  const double lag = LagAt(ns, framesBefore);

  history_[historyCount_ % kHistory] = {ns, lag};
  ++historyCount_;
  if (watching_) {
    watchFlagged_ = watchFlagged_ || flagged;
    // Another late callback: the burst is looked at for as long again (up to a second in all).
    if (interval > lateNs_) watchUntilNs_ = std::min(ns + afterNs_, watchStartNs_ + kLongestWatchNs);
    if (ns >= watchUntilNs_) {
      watching_ = false;
      // The floor over the watch's last quarter second: after the last late callback, unless
      // the burst went on for the longest time.
      const double after = FloorSince(std::max(watchStartNs_, ns - afterNs_));
      const double rise = after - floorBefore_;
      if (rise > static_cast<double>(thresholdNs_)) {
        result.gapNs = static_cast<int64_t>(rise);
        // A gap the device reported itself was counted when it did.
        if (!watchFlagged_) result.underrun = true;
      }
    }
  } else if (interval > lateNs_) {
    const double before = FloorBefore(ns - interval - beforeNs_, ns);
    if (before != std::numeric_limits<double>::infinity()) {
      watching_ = true;
      watchStartNs_ = ns;
      watchFlagged_ = flagged;
      floorBefore_ = before;
      watchUntilNs_ = ns + afterNs_;
    }
  }
  return result;
}

}  // namespace fennick::host
