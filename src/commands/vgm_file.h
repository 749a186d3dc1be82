// VGM files (version 1.51) of a render's register writes, for any VGM player: one YM3812 at
// 3 579 545 Hz, each write a 5Ah command, the time between writes as waits of 1/44 100 s taken
// from the writes' PC clocks, a loop when the song repeats, and a GD3 tag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace fennick::commands {

inline constexpr uint32_t kVgmSampleRate = 44100;
inline constexpr uint32_t kVgmChipClock = 3579545;
inline constexpr int kVgmMostLoops = 31;  // the loop modifier byte holds 8 per loop

struct VgmWrite {
  platform::PcClock clock;
  uint8_t reg, value;
};

struct VgmContent {
  std::vector<VgmWrite> writes;    // in clock order
  platform::PcClock endClock = 0;  // the end of the sound, at or after the last write
  // The loop: from this clock to the end, played again and again. A render marks it only where
  // the chip's registers are the same at both ends; the file would otherwise close it by putting
  // back every register that changed since, so each time round starts as the first did.
  std::optional<platform::PcClock> loopClock;
  // The loops a player is asked for, through the loop modifier (8 per loop, which turns the
  // players' usual two loops into this many); 0 leaves it to the player.
  int loops = 0;
  // Operator levels lowered from `fadeStart` to the end, so the sound falls to silence there
  // as a linear fade of the amplitude would (in the chip's 0.75 dB steps).
  std::optional<platform::PcClock> fadeStart;
  std::string title;    // GD3 track name, UTF-8
  std::string program;  // GD3 "converted by"
};

// The 44 100 Hz sample nearest to PC clock `clock`. Every write is placed at its own clock's
// sample, so the waits add up without drift.
constexpr uint64_t VgmSampleAt(platform::PcClock clock) {
  return (clock * kVgmSampleRate + platform::kPcClockHz / 2) / platform::kPcClockHz;
}

// The file's bytes; false (with a reason) when the sound is too long for the format's 32-bit
// sample counts and offsets.
bool BuildVgm(const VgmContent& content, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace fennick::commands
