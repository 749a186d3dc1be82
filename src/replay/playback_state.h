// Where playback stands, as a value: everything that shapes what the replay does from a row or
// tick boundary on (the place in the song, the speed, the voices, the effect memory, the chip's
// registers and the frame clock's phase), and nothing that only feeds the screen (play clock,
// spectrum, the pattern view). Two equal states play on alike: the same register writes at the
// same distances in time, for as long as nobody presses a key. A render uses it to find where a
// song repeats itself; it is also what a start from a row in the middle of a song must set up.
#pragma once

#include <array>
#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

struct PlaybackState {
  // The song position being played, the row, and the tick within the row: 0 at the row's start,
  // before its cells are read; n before the effects of tick n.
  uint16_t position = 0;
  uint16_t row = 0;
  uint16_t tick = 0;
  // What the row's Bxx and Dxx have decided so far (always none at a row's start): the pattern
  // ends after this row, going on at position `jumpTarget` (-1: the next one) and row `breakRow`.
  bool endsPattern = false;
  int32_t jumpTarget = -1;
  uint16_t breakRow = 0;

  uint8_t speed = 0;
  std::array<uint8_t, 9> channelEnabled{};
  // Voices.
  std::array<uint8_t, 9> channelInstrument{};
  std::array<uint8_t, 9> modulatorLevel{};
  std::array<uint8_t, 9> carrierLevel{};
  uint8_t masterVolume = 0;
  // Effect memory; the volume-slide remainders are dropped at each row's start.
  std::array<uint8_t, 9> lastEffect{};
  std::array<uint16_t, 9> lastNote{};
  std::array<uint16_t, 9> portamentoTarget{};
  std::array<uint8_t, 9> portamentoUp{};
  std::array<int16_t, 9> volumeSlideRemainder{};
  // The chip's registers as the program has written them.
  std::array<uint8_t, 0xF6> registers{};
  // The frame clock: a frame signalled and not yet waited for (the first row of a playback is
  // shorter by it), and the PC clocks until the timer's next interrupt.
  bool framePending = false;
  int64_t clocksToNextFrame = 0;

  bool operator==(const PlaybackState&) const = default;
};

// The state of `t` at row `row` of song position `position`: at the row's start when `tick` is
// 0 (between rows, or between positions with the next row known), else before tick `tick`.
PlaybackState TakePlaybackState(const ReplayContext& t, uint16_t position, uint16_t row, uint16_t tick = 0);

}  // namespace fennick::replay
