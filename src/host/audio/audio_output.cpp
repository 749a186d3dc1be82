// Audio output (no device yet: a steady clock keeps time, silently).
#include "host/audio/audio_output.h"

#include <chrono>

namespace fennick::host {

struct AudioOutput::Impl {
  std::chrono::steady_clock::time_point start;
  bool started = false;
};

AudioOutput::AudioOutput(const AudioOptions&) : impl_(std::make_unique<Impl>()) {}
AudioOutput::~AudioOutput() = default;

void AudioOutput::Start() {
  impl_->start = std::chrono::steady_clock::now();
  impl_->started = true;
}
void AudioOutput::Stop() {}

platform::PcClock AudioOutput::Now() const {
  if (!impl_->started) return 0;
  auto elapsed = std::chrono::steady_clock::now() - impl_->start;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  return static_cast<platform::PcClock>(static_cast<__int128>(ns) * platform::kPcClockHz / 1000000000);
}

void AudioOutput::OplWrite(platform::PcClock, uint8_t, uint8_t) {}
bool AudioOutput::HasDevice() const { return false; }
uint64_t AudioOutput::Underruns() const { return 0; }
std::vector<std::string> AudioOutput::ListDevices(const std::string&) { return {}; }

}  // namespace fennick::host
