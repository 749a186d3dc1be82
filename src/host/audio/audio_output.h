// Real sound: the emulated chip rendered on an audio thread and played through the system's
// audio, whose clock is the master of emulated time in the terminal program. Without a device a
// steady clock takes its place and the program runs the same, silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace fennick::host {

struct AudioOptions {
  enum class Mode { Default, Named, None };
  Mode mode = Mode::Default;
  std::string device;     // for Mode::Named
  int bufferMs = 10;      // device buffer; the latency of a previewed note follows it
  std::string logPath;    // where the audio libraries' messages go ("" = nowhere)
};

class AudioOutput {
 public:
  explicit AudioOutput(const AudioOptions& options);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device (or none) and starts the clock at PC clock 0.
  void Start();
  void Stop();
  // The emulated PC time the program may run at now: the audio stream's position plus a fixed
  // short latency (or the steady clock's time without a device).
  platform::PcClock Now() const;
  // A register write of the program thread, stamped with its PC clock; applied by the audio
  // thread at its exact chip sample. Never blocks.
  void OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value);

  bool HasDevice() const;
  uint64_t Underruns() const;
  // One line per output device, for --list-audio.
  static std::vector<std::string> ListDevices(const std::string& logPath = "");

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fennick::host
