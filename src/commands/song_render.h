// Rendering a song on the headless host in virtual time: start-up and the load from clock 0,
// time run to the next timer interrupt, then Play Song as Alt-P starts it from position 0,
// for a number of passes of the song (or until a limit is reached), then the final
// SilenceAllVoices. A pass ends where the song would start a position it has already played in
// that pass (the wrap to the restart position, or a jump back); the next pass begins there.
// Every register write goes to a chip at its PC clock; the chip's samples from sample 0 to the
// end of playback and the writes themselves go to a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "replay/playback_state.h"

namespace fennick::commands {

inline constexpr uint16_t kAllChannels = 0x1FF;

struct RenderOptions {
  std::string songPath;
  std::optional<double> seconds;   // stop after the row in which this much sound is reached
  std::optional<uint64_t> frames;  // or after the row in which this many interrupts have come
  std::vector<int> mute;           // channels 0..8 switched off before playing
  // Passes of the song to play. Without it: one pass, or as many as a limit above takes.
  std::optional<int> passes;
  // Channels (bit n: channel n) whose key-ons reach the chip; the others play on, unheard, so
  // the timing and every effect stay those of the whole song.
  uint16_t soundingChannels = kAllChannels;
  bool chipSound = true;  // false: no chip samples are made (the sink gets the writes alone)
  // After the last row every note is released and time runs on this long (no row is played:
  // the notes ring out) before the final silencing.
  double tailSeconds = 0;
};

class RenderSink {
 public:
  virtual ~RenderSink() = default;
  // Called once the song has loaded, before anything else reaches the sink; false (with a
  // reason) ends the render.
  virtual bool Begin(std::string& error) = 0;
  // A performed register write, made in PC clock `clock` (it takes effect on chip sample
  // ChipSampleOf(clock)).
  virtual bool RegisterWrite(platform::PcClock clock, uint8_t reg, uint8_t value, std::string& error) = 0;
  // The next chip samples, in order from sample 0.
  virtual bool Samples(const int16_t* samples, size_t count, std::string& error) = 0;
};

// The first chip sample that begins after PC clock `clock`: where a write made then is heard.
constexpr uint64_t ChipSampleOf(platform::PcClock clock) { return clock / platform::kPcClocksPerChipSample + 1; }

struct RenderProgress {
  uint64_t chipSamples = 0;    // sound produced so far
  int positionsPlayed = 0;     // distinct song positions started
  int songLength = 0;
  int pass = 1;
  double fraction = 0;         // an estimate of how much is done, 0..1
};

// The replay's state at a row start and the PC clock it was taken in.
struct StateAt {
  platform::PcClock clock = 0;
  replay::PlaybackState state;
};

struct RenderResult {
  bool ok = false;
  std::string error;                  // one line naming the file and the reason
  std::vector<std::string> warnings;  // what the load mended
  uint64_t chipSamples = 0;
  uint64_t frames = 0;                // interrupts since playback began
  uint64_t endClock = 0;              // PC clock at the end of the final silencing
  int passes = 0;                     // passes played to their end
  bool endedByLimit = false;          // --seconds or --frames ended playback
  // Where each pass began, in order, and where the pass after the last one played would have
  // begun when a pass count ended playback.
  std::vector<StateAt> passStarts;
  // The rows of the first pass at the places where a pass began (the row the song goes back to
  // after it: the restart position's first row, a jump's target, the row a break leads into).
  std::vector<StateAt> firstPassRows;
  uint16_t channelsUsed = 0;          // bit n: a note was played in channel n
};

RenderResult RenderSong(const RenderOptions& options, RenderSink& sink,
                        const std::function<void(const RenderProgress&)>& progress = {});

}  // namespace fennick::commands
