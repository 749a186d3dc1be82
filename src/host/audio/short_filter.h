// A rate converter that looks only a fraction of a millisecond ahead: a windowed-sinc
// interpolator of 48 taps, its coefficients tabulated at 256 fractional positions and
// interpolated between them. Each output sample is computed at its exact input time (output
// sample n lies at input time n * inputRate / outputRate), so it adds no delay, and it takes
// input only up to 24 samples beyond that time. Used where the device's period is short and
// steady (a JACK server's), so that the program's lead over the sound can be small: a block
// converter such as soxr's takes its input in blocks of several milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fennick::host {

class ShortFilter {
 public:
  static constexpr int kHalf = 24;     // taps on either side of an output sample's time
  static constexpr int kPhases = 256;  // tabulated fractional positions

  using Fill = void (*)(void* context, int16_t* out, size_t n);

  ShortFilter(double inputRate, double outputRate);

  // The next `n` output samples, in -1..1, taking input through `fill` as far as they need.
  void Output(float* out, size_t n, Fill fill, void* context);
  // Input samples taken beyond the input time of the last output sample, at most.
  static constexpr int LookAhead() { return kHalf + 1; }

 private:
  void Take(size_t upTo, Fill fill, void* context);

  double step_;               // input samples per output sample
  std::vector<float> table_;  // kPhases + 1 rows of 2 * kHalf coefficients
  uint64_t produced_ = 0;     // output samples so far
  // Input samples from index base_ on (the first kHalf - 1 of the stream are silence before it).
  std::vector<float> input_;
  int64_t base_ = 0;
  std::vector<int16_t> scratch_;
};

}  // namespace fennick::host
