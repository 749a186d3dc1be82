// The short interpolator: a Kaiser-windowed sinc, normalised at every fractional position so
// that a steady input gives a steady output.
#include "host/audio/short_filter.h"

#include <algorithm>
#include <cmath>

namespace fennick::host {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeta = 8.0;     // about 80 dB of stop band
constexpr double kCutoff = 0.94;  // of the lower Nyquist frequency: flat to 20 kHz at 48 kHz
constexpr size_t kPiece = 512;

// The zeroth-order modified Bessel function of the first kind, by its series.
double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

}  // namespace

ShortFilter::ShortFilter(double inputRate, double outputRate)
    : step_(inputRate / outputRate),
      table_(static_cast<size_t>(kPhases + 1) * 2 * kHalf),
      input_(kHalf - 1, 0.0f),
      base_(-(kHalf - 1)),
      scratch_(kPiece) {
  // Room for what a period of any size needs, so that the device's thread does not allocate.
  input_.reserve(1 << 15);
  // Cut-off in cycles per input sample, below both rates' Nyquist frequencies.
  const double fc = 0.5 * std::min(1.0, outputRate / inputRate) * kCutoff;
  const double norm = BesselI0(kBeta);
  for (int p = 0; p <= kPhases; ++p) {
    const double frac = static_cast<double>(p) / kPhases;
    float* row = &table_[static_cast<size_t>(p) * 2 * kHalf];
    double sum = 0;
    for (int k = 0; k < 2 * kHalf; ++k) {
      // Tap k multiplies input sample floor(t) - kHalf + 1 + k, at distance d from time t.
      const double d = frac + kHalf - 1 - k;
      const double x = d / kHalf;
      const double window = std::fabs(x) < 1 ? BesselI0(kBeta * std::sqrt(1 - x * x)) / norm : 0.0;
      const double sinc = d == 0 ? 1.0 : std::sin(2 * kPi * fc * d) / (2 * kPi * fc * d);
      const double h = 2 * fc * sinc * window;
      row[k] = static_cast<float>(h);
      sum += h;
    }
    for (int k = 0; k < 2 * kHalf; ++k) row[k] = static_cast<float>(row[k] / sum);
  }
}

void ShortFilter::Take(size_t upTo, Fill fill, void* context) {
  // Input up to index `upTo` (inclusive); what no output needs any more is let go.
  const int64_t have = base_ + static_cast<int64_t>(input_.size());
  int64_t want = static_cast<int64_t>(upTo) + 1 - have;
  while (want > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(want, kPiece));
    fill(context, scratch_.data(), n);
    for (size_t i = 0; i < n; ++i) input_.push_back(static_cast<float>(scratch_[i]) / 32768.0f);
    want -= static_cast<int64_t>(n);
  }
}

void ShortFilter::Output(float* out, size_t n, Fill fill, void* context) {
  if (n == 0) return;
  // Everything this call needs at once: the chip is rendered up to the last sample's window.
  const auto lastTime = static_cast<double>(produced_ + n - 1) * step_;
  Take(static_cast<size_t>(std::floor(lastTime)) + kHalf, fill, context);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(produced_ + i) * step_;
    const double whole = std::floor(t);
    const double position = (t - whole) * kPhases;
    const auto phase = std::min(static_cast<int>(position), kPhases - 1);
    const auto w = static_cast<float>(position - phase);
    const float* row0 = &table_[static_cast<size_t>(phase) * 2 * kHalf];
    const float* row1 = row0 + 2 * kHalf;
    const float* x = &input_[static_cast<size_t>(static_cast<int64_t>(whole) - kHalf + 1 - base_)];
    float a = 0, b = 0;
    for (int k = 0; k < 2 * kHalf; ++k) {
      a += x[k] * row0[k];
      b += x[k] * row1[k];
    }
    out[i] = a + w * (b - a);
  }
  produced_ += n;
  // The samples before the next output's window are no longer needed.
  const auto nextFirst = static_cast<int64_t>(std::floor(static_cast<double>(produced_) * step_)) - kHalf + 1;
  if (nextFirst - base_ > 4096) {
    input_.erase(input_.begin(), input_.begin() + (nextFirst - base_));
    base_ = nextFirst;
  }
}

}  // namespace fennick::host
