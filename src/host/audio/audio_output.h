// Real sound: the emulated chip rendered on an audio thread and played through the system's
// audio, whose clock is the master of emulated time in the terminal program. Without a device a
// steady clock takes its place and the program runs the same, silently.
//
// Threads: the program thread calls OplWrite and Now(); the device's own thread calls back for
// each buffer, takes the stamped writes from a lock-free ring, renders the chip and converts it
// to the device's rate; a steady thread renders the chip in real time while no device plays
// (so that a device found again carries on from the right chip state) and watches the device;
// a device thread opens the device, and reopens it after it went away.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace fennick::host {

struct AudioOptions {
  enum class Mode { Default, Named, None };
  Mode mode = Mode::Default;
  std::string device;     // for Mode::Named: a number from ListDevices, or a name
  int bufferMs = 8;       // device buffer; the latency of a previewed note follows it
  std::string logPath;    // where the audio libraries' messages go ("" = nowhere)
};

struct AudioEnvironment;

class AudioOutput {
 public:
  explicit AudioOutput(const AudioOptions& options);
  AudioOutput(const AudioOptions& options, AudioEnvironment environment);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device (or none) and starts the clock at PC clock 0. Returns once the first
  // attempt to open the device has succeeded or failed.
  void Start();
  void Stop();
  // The emulated PC time the program may run at now: the audio stream's position plus a fixed
  // short latency (or the steady clock's time without a device). Monotonic; any thread.
  platform::PcClock Now() const;
  // Real time until Now() reaches `clock` if the clock keeps running (zero once it has).
  std::chrono::nanoseconds TimeUntil(platform::PcClock clock) const;
  // Blocks until Now() reaches `clock` or `maxWait` has passed; returns Now().
  platform::PcClock WaitUntil(platform::PcClock clock, std::chrono::nanoseconds maxWait) const;
  // A register write of the program thread, stamped with its PC clock; applied by the audio
  // thread at its exact chip sample. Never blocks the audio thread.
  void OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value);

  // A device is playing (its clock is the master) right now.
  bool HasDevice() const;
  uint64_t Underruns() const;
  // What is playing, e.g. "pulse Null Output @ 44100 Hz, 441 frames"; "" without a device.
  std::string DeviceDescription() const;
  // How far Now() runs ahead of the chip's rendering, in PC clocks.
  platform::PcClock Lead() const;
  uint64_t DeviceLosses() const;    // times a playing device went away
  uint64_t DeviceOpens() const;     // streams opened (the first and every reopening)
  uint64_t DroppedWrites() const;   // writes lost because nothing took them for too long
  size_t QueuedWrites() const;      // writes waiting for the renderer
  // One line per output device, for --list-audio.
  static std::vector<std::string> ListDevices(const std::string& logPath = "");

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fennick::host
