// The sound device as the audio output sees it: a backend that lists devices and opens an output
// stream, which then pulls interleaved stereo frames through StreamEvents on its own thread.
// The real backend is RtAudio's; tests put a scripted one in its place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"

namespace fennick::host {

// What an open stream tells its owner.
class StreamEvents {
 public:
  virtual ~StreamEvents() = default;
  // On the stream's thread: fill `frames` interleaved stereo frames. `underrun` when the device
  // ran dry before this call. Returns false when the stream should stop.
  virtual bool Render(float* stereo, unsigned frames, bool underrun) = 0;
  // Any thread: the stream cannot go on.
  virtual void Failed(const std::string& why) = 0;
  // Any thread: a message of the audio library.
  virtual void Log(const std::string& line) = 0;
};

// An open output stream; destroying it stops and closes it.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Starts the callbacks. False with a reason when the device refuses.
  virtual bool Start(std::string& error) = 0;
  virtual unsigned Rate() const = 0;          // frames per second
  virtual unsigned BufferFrames() const = 0;  // frames per Render call
  virtual std::string Name() const = 0;       // for the log: "pulse Null Output"
  virtual std::string System() const = 0;     // for people: "PulseAudio"
  virtual std::string Device() const = 0;     // for people: "Null Output"
  // The device calls back once a period, on its own clock, and plays each buffer in the cycle
  // it was asked for (a JACK server): the program's lead needs no room for a server's bursts
  // or queue, only for the buffer and the rate converter's look-ahead.
  virtual bool SteadyPeriods() const { return false; }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // One line per output device: "N  API  name" (N is what --audio N selects).
  virtual std::vector<std::string> List(StreamEvents& log) = 0;
  // Whether `wanted` (as --audio DEVICE takes it) selects an output device now.
  virtual bool Has(const std::string& wanted, StreamEvents& log) = 0;
  // Opens (without starting) the output the options select, with buffers of about
  // `bufferMs`, asking the server or driver to queue `periods` of them. Null with a reason
  // when there is none.
  virtual std::unique_ptr<AudioStream> Open(const AudioOptions& options, StreamEvents& events,
                                            std::string& error) = 0;
};

std::shared_ptr<AudioBackend> MakeRtAudioBackend();

// What AudioOutput runs on; the defaults are the real ones.
struct AudioEnvironment {
  std::shared_ptr<AudioBackend> backend;  // null: RtAudio
  std::function<int64_t()> nowNs;         // null: the steady clock
  int retryMs = 2000;                     // between attempts to open a device again
};

}  // namespace fennick::host
