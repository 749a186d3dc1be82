// libsoxr in callback-input mode: soxr asks for chip samples as it needs them.
#include "host/audio/resampler.h"

#include <soxr.h>

#include <algorithm>

namespace fennick::host {

Resampler::Resampler(double inputRate, double outputRate, Fill fill, void* context)
    : fill_(fill), context_(context) {
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
  // Low quality is a proper band-limited filter still, far above what the chip's 10-bit DAC
  // words need; with the smallest transform it keeps the chip within a few milliseconds of the
  // output (the higher recipes process in blocks of 20 ms and more).
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  runtime.log2_min_dft_size = 8;
  soxr_t s = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
  if (error || !s) {
    error_ = error ? error : "soxr_create failed";
    if (s) soxr_delete(s);
    return;
  }
  error = soxr_set_input_fn(s, &Resampler::Input, this, kMaxPiece);
  if (error) {
    error_ = error;
    soxr_delete(s);
    return;
  }
  soxr_ = s;
}

Resampler::~Resampler() {
  if (soxr_) soxr_delete(soxr_);
}

size_t Resampler::Input(void* self, const void** data, size_t requested) {
  auto* r = static_cast<Resampler*>(self);
  const size_t n = std::clamp<size_t>(requested, 1, kMaxPiece);
  r->fill_(r->context_, r->piece_, n);
  *data = r->piece_;
  return n;
}

void Resampler::Output(float* out, size_t n) {
  size_t done = soxr_ ? soxr_output(soxr_, out, n) : 0;
  std::fill(out + std::min(done, n), out + n, 0.0f);
}

double Resampler::Delay() const { return soxr_ ? soxr_delay(soxr_) : 0.0; }

}  // namespace fennick::host
