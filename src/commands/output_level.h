// The level of a render's sound on its way to the file: a gain in decibels, and a fade of the
// last part of the sound down to silence. Samples that the gain takes beyond 16 bits are clipped
// and counted.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fennick::commands {

class OutputLevel {
 public:
  // Where the samples go on: false (with a reason) ends the render.
  using Next = std::function<bool(const int16_t* samples, size_t count, std::string& error)>;

  // The last `fadeSamples` samples fall in a straight line to 0 (a sound shorter than that
  // begins part of the way down). With 0 dB and no fade the samples pass untouched.
  OutputLevel(double gainDb, uint64_t fadeSamples, Next next);

  bool Write(const int16_t* samples, size_t count, std::string& error);
  // Sends on the held-back end of the sound, faded.
  bool Finish(std::string& error);

  uint64_t Clipped() const { return clipped_; }

 private:
  int16_t Scale(int16_t sample, double factor);
  bool Flush(std::string& error);

  double gain_;
  uint64_t fadeSamples_;
  Next next_;
  std::deque<int16_t> held_;  // the last fadeSamples_ samples, not yet sent
  std::vector<int16_t> out_;
  uint64_t clipped_ = 0;
};

}  // namespace fennick::commands
