// The instrument set shipped with the program: every sound described operator by operator in
// the chip's own terms and packed into the 11 instrument bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/song.h"

namespace fennick::examples {

// Key scale level codes as the chip takes them (the order of the slopes is not monotonic).
enum class KeyScale : uint8_t { None = 0, Slope3dB = 1, Slope1_5dB = 2, Slope6dB = 3 };

// One operator, in register terms: levels and the sustain level are attenuations (0 loudest),
// `multiple` is the register's index (0 is one half, 11 and 13 repeat 10 and 12, 14 is 15).
struct Operator {
  uint8_t multiple = 1;
  uint8_t level = 0;        // total level, 0.75 dB steps
  KeyScale keyScale = KeyScale::None;
  uint8_t attack = 15;
  uint8_t decay = 0;
  uint8_t sustain = 0;      // sustain level, 3 dB steps below the peak
  uint8_t release = 0;
  uint8_t wave = 0;         // 0 sine, 1 half sine, 2 rectified sine, 3 quarter pulses
  bool hold = false;        // keep the sustain level until key-off, else keep decaying at `release`
  bool tremolo = false;
  bool vibrato = false;
  bool rateScaling = false;
};

struct Voice {
  std::string_view name;    // what the sound is, at most 15 characters so our file keeps all of it
  std::string_view file;    // file name stem
  std::string_view about;   // one line on what it sounds like and how it is made
  Operator mod;             // the channel's first operator
  Operator car;             // the operator that is always heard
  uint8_t feedback = 0;     // of the first operator, 0..7
  bool additive = false;    // both operators heard (else the first modulates the second)
};

song::Instrument PackVoice(const Voice& voice);
song::InstrumentName NameOf(const Voice& voice);  // 16 characters, blank-filled

// The whole set, in the order of the template's instrument slots.
const std::vector<Voice>& SoundSet();
// The slot (1..31) of the sound named `name` in the set; throws for an unknown name.
int SlotOf(std::string_view name);

}  // namespace fennick::examples
