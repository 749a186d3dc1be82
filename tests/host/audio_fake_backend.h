// A scripted sound device for the audio output's tests: the test plays the device's thread,
// pulling buffers when it likes, and can unplug it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/audio/audio_device.h"

namespace fennick::testing {

class FakeBackend : public host::AudioBackend {
 public:
  std::atomic<bool> available{true};
  unsigned rate = 48000;
  unsigned frames = 480;
  // What the library says while it opens, and how the attempt fails when unplugged.
  std::vector<std::string> openMessages;
  std::string unpluggedError = "unplugged";
  std::string deviceName = "Fake Output";
  bool steady = false;  // a device of steady periods, as a JACK server is
  std::atomic<int> attempts{0};

  std::vector<std::string> List(host::StreamEvents&) override {
    if (!available) return {};
    return {" 0  fake   " + deviceName};
  }
  bool Has(const std::string& wanted, host::StreamEvents&) override {
    return available && (wanted == "0" || wanted == deviceName);
  }

  std::unique_ptr<host::AudioStream> Open(const host::AudioOptions&, host::StreamEvents& events,
                                          std::string& error) override {
    ++attempts;
    for (const auto& m : openMessages) events.Log(m);
    if (!available) {
      error = unpluggedError;
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens_;
    return std::make_unique<Stream>(*this, events);
  }

  // One callback of the device: false when there is no started stream, or it asked to stop.
  bool Pull(std::vector<float>& stereo, bool underrun = false) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!events_) return false;
    stereo.assign(2 * static_cast<size_t>(frames), 0.0f);
    return events_->Render(stereo.data(), frames, underrun);
  }
  bool Pull(bool underrun = false) {
    std::vector<float> scratch;
    return Pull(scratch, underrun);
  }
  // The library reports the stream broken (as RtAudio's error callback does).
  void Break(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_) events_->Failed(why);
  }
  bool Streaming() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_ != nullptr;
  }
  int Opens() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
  }

 private:
  class Stream : public host::AudioStream {
   public:
    Stream(FakeBackend& b, host::StreamEvents& e) : backend_(b), events_(e) {}
    ~Stream() override {
      std::lock_guard<std::mutex> lock(backend_.mutex_);
      if (backend_.events_ == &events_) backend_.events_ = nullptr;
    }
    bool Start(std::string&) override {
      std::lock_guard<std::mutex> lock(backend_.mutex_);
      backend_.events_ = &events_;
      return true;
    }
    unsigned Rate() const override { return backend_.rate; }
    unsigned BufferFrames() const override { return backend_.frames; }
    std::string Name() const override { return "fake Fake Output"; }
    std::string System() const override { return "Fake"; }
    std::string Device() const override { return backend_.deviceName; }
    bool SteadyPeriods() const override { return backend_.steady; }

   private:
    FakeBackend& backend_;
    host::StreamEvents& events_;
  };

  std::mutex mutex_;
  host::StreamEvents* events_ = nullptr;
  int opens_ = 0;
};

}  // namespace fennick::testing
