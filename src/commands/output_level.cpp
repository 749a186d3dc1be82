// Gain and fade-out of a render's samples.
#include "commands/output_level.h"

#include <cmath>

namespace fennick::commands {

namespace {
constexpr size_t kChunk = 4096;
}

OutputLevel::OutputLevel(double gainDb, uint64_t fadeSamples, Next next)
    : gain_(std::pow(10.0, gainDb / 20.0)), fadeSamples_(fadeSamples), next_(std::move(next)) {
  if (gainDb == 0) gain_ = 1.0;
  out_.reserve(kChunk);
}

int16_t OutputLevel::Scale(int16_t sample, double factor) {
  if (factor == 1.0) return sample;
  const double v = std::nearbyint(sample * factor);
  if (v > 32767.0 || v < -32768.0) {
    ++clipped_;
    return v > 0 ? int16_t{32767} : int16_t{-32768};
  }
  return static_cast<int16_t>(v);
}

bool OutputLevel::Flush(std::string& error) {
  if (out_.empty()) return true;
  const bool ok = next_(out_.data(), out_.size(), error);
  out_.clear();
  return ok;
}

bool OutputLevel::Write(const int16_t* samples, size_t count, std::string& error) {
  if (fadeSamples_ == 0 && gain_ == 1.0) return next_(samples, count, error);
  for (size_t i = 0; i < count; ++i) {
    int16_t ready = samples[i];
    if (fadeSamples_ != 0) {
      held_.push_back(samples[i]);
      if (held_.size() <= fadeSamples_) continue;
      ready = held_.front();
      held_.pop_front();
    }
    out_.push_back(Scale(ready, gain_));
    if (out_.size() == kChunk && !Flush(error)) return false;
  }
  return Flush(error);
}

bool OutputLevel::Finish(std::string& error) {
  // The held samples are the end of the sound; the one with r samples left (itself included)
  // is taken down to (r - 1) / fadeSamples, so the last one is 0.
  while (!held_.empty()) {
    const double left = static_cast<double>(held_.size() - 1);
    out_.push_back(Scale(held_.front(), gain_ * left / static_cast<double>(fadeSamples_)));
    held_.pop_front();
    if (out_.size() == kChunk && !Flush(error)) return false;
  }
  return Flush(error);
}

}  // namespace fennick::commands
