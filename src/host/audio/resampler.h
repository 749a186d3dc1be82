// Streaming conversion of the chip's samples (49 715.9 Hz) to the device's rate through libsoxr,
// pulling chip samples on demand. Set up for low delay: the input is taken in small pieces, so
// that the chip is never rendered far ahead of what the device consumes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct soxr;

namespace fennick::host {

class Resampler {
 public:
  // Called for more chip samples: fill `out` with exactly `n` of them.
  using Fill = void (*)(void* context, int16_t* out, size_t n);
  static constexpr size_t kMaxPiece = 16;  // chip samples per Fill call, at most

  Resampler(double inputRate, double outputRate, Fill fill, void* context);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  bool Ok() const { return soxr_ != nullptr; }
  const std::string& Error() const { return error_; }
  // The next `n` output samples, in -1..1.
  void Output(float* out, size_t n);
  // Output samples between an input sample going in and coming out.
  double Delay() const;

 private:
  static size_t Input(void* self, const void** data, size_t requested);

  soxr* soxr_ = nullptr;
  std::string error_;
  Fill fill_;
  void* context_;
  int16_t piece_[kMaxPiece] = {};
};

}  // namespace fennick::host
