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
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace fennick::host {

struct AudioOptions {
  enum class Mode { Default, Named, None };
  static constexpr int kDefaultBufferMs = 5;
  static constexpr int kMinBufferMs = 1;
  static constexpr int kMaxBufferMs = 500;
  Mode mode = Mode::Default;
  std::string device;     // for Mode::Named: a number from ListDevices, or a name
  // One period: the buffer the device asks for at a time, and how far the program runs ahead
  // of the sound (with a few milliseconds for the resampler). A previewed note's latency
  // follows it.
  int bufferMs = kDefaultBufferMs;
  int periods = 2;        // periods the sound server or driver is asked to queue
  std::string logPath;    // where the audio libraries' messages go ("" = nowhere)
};

struct AudioEnvironment;
class AudioBackend;

// Why the audio log at `path` cannot be written ("cannot write the audio log ...: is a
// directory"), or nothing when it can. Creates the file if it is not there; never blocks (a
// named pipe without a reader is refused).
std::optional<std::string> CheckAudioLog(const std::string& path);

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
  // Gaps in the sound: reported by the device, or told from its callbacks' timing (gaps less
  // than a quarter of a second apart count once). Each burst is logged when it is over.
  uint64_t Underruns() const;
  // What is playing, e.g. "pulse Null Output @ 44100 Hz, 441 frames"; "" without a device.
  std::string DeviceDescription() const;
  // One line on the output in use, for people: "Output: PulseAudio, Null Output, 48000 Hz,
  // 5 ms buffer", or "Output: no sound (why)". At most `width` characters: a long device name
  // is shortened in its middle. Any thread.
  std::string Describe(size_t width = 80) const;
  // The next event for the message line, once each and in order: "Sound lost: ..." when a
  // playing device goes away, "Sound back: ..." when one plays again (after a loss, or for the
  // first time after a start without one). Any thread; never blocks for long.
  std::optional<std::string> TakeNotice();
  // How far Now() runs ahead of the chip's rendering, in PC clocks.
  platform::PcClock Lead() const;
  uint64_t DeviceLosses() const;    // times a playing device went away
  uint64_t DeviceOpens() const;     // streams opened (the first and every reopening)
  uint64_t DroppedWrites() const;   // writes lost because nothing took them for too long
  size_t QueuedWrites() const;      // writes waiting for the renderer
  // What --list-audio prints: one line per output device ("N  API  name  rate  (default)"),
  // or one line saying that there is none (from the system's audio library without a `backend`).
  static std::vector<std::string> ListDevices(const std::string& logPath = "",
                                              std::shared_ptr<AudioBackend> backend = nullptr);
  // Before the start: empty when `options` can be used, or the lines that refuse them (the
  // problem first): an audio log that cannot be written; a named device that does not exist
  // (with no sound server there is none), followed by the devices there are.
  static std::vector<std::string> CheckOptions(const AudioOptions& options,
                                               std::shared_ptr<AudioBackend> backend = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fennick::host
