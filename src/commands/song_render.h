// Rendering a song on the headless host in virtual time: start-up and the load from clock 0,
// time run to the next timer interrupt, then Play Song as Alt-P starts it from position 0,
// until the song would start a position it has already played (or a limit is reached), then
// the final SilenceAllVoices. Every register write goes to a chip at its PC clock; the chip's
// samples from sample 0 to the end of playback and the writes themselves go to a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fennick::commands {

struct RenderOptions {
  std::string songPath;
  std::optional<double> seconds;   // stop after the row in which this much sound is reached
  std::optional<uint64_t> frames;  // or after the row in which this many interrupts have come
  std::vector<int> mute;           // channels 0..8 switched off before playing
};

class RenderSink {
 public:
  virtual ~RenderSink() = default;
  // Called once the song has loaded, before anything else reaches the sink; false (with a
  // reason) ends the render.
  virtual bool Begin(std::string& error) = 0;
  // A performed register write, at the chip sample it takes effect on (floor(clock / 24) + 1).
  virtual bool RegisterWrite(uint64_t sample, uint8_t reg, uint8_t value, std::string& error) = 0;
  // The next chip samples, in order from sample 0.
  virtual bool Samples(const int16_t* samples, size_t count, std::string& error) = 0;
};

struct RenderProgress {
  uint64_t chipSamples = 0;    // sound produced so far
  int positionsPlayed = 0;     // distinct song positions started
  int songLength = 0;
  double fraction = 0;         // an estimate of how much is done, 0..1
};

struct RenderResult {
  bool ok = false;
  std::string error;                  // one line naming the file and the reason
  std::vector<std::string> warnings;  // what the load mended
  uint64_t chipSamples = 0;
  uint64_t frames = 0;                // interrupts since playback began
  uint64_t endClock = 0;              // PC clock at the end of the final silencing
};

RenderResult RenderSong(const RenderOptions& options, RenderSink& sink,
                        const std::function<void(const RenderProgress&)>& progress = {});

}  // namespace fennick::commands
