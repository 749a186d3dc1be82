// Voice control on the nine melodic channels: load an instrument, start, release, slide and
// silence notes, set the operator levels. Every write goes through the register shadow, and the
// current frequency, key-on state and key-scale-level bits of a channel are read back from it.
//
// Channels are 0..8, notes 1..36, instrument numbers 1..31, levels 0..63 (attenuations, 0 is
// loudest). Frequency words are laid out as the register pair B0h/A0h of a channel: bit 13
// key-on, bits 10-12 block, bits 0-9 F-number.
#pragma once

#include <array>
#include <cstdint>

#include "song/song.h"

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// The operator slot of each channel's modulator; its carrier is three slots on.
inline constexpr std::array<uint8_t, 9> OperatorSlot{0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

namespace detail {
constexpr std::array<uint16_t, 37> BuildNoteTable() {
  constexpr std::array<uint16_t, 12> kFNumbers{343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647};
  std::array<uint16_t, 37> table{};
  for (int n = 1; n <= 36; ++n) {
    int block = 2 + (n - 1) / 12;
    table[static_cast<size_t>(n)] =
        static_cast<uint16_t>(0x2000 + block * 0x400 + kFNumbers[static_cast<size_t>((n - 1) % 12)]);
  }
  return table;
}
}  // namespace detail

// Frequency word of each note 1..36 (key-on bit set); entry 0 is no frequency at all.
inline constexpr std::array<uint16_t, 37> NoteTable = detail::BuildNoteTable();
static_assert(NoteTable[1] == 0x2957 && NoteTable[36] == 0x3287);

inline constexpr int FrequencyBlock(uint16_t word) { return (word >> 10) & 7; }
inline constexpr int FrequencyNumber(uint16_t word) { return word & 0x3FF; }

// 63 - (63 - level) * MasterVolume / 64, in the byte and word widths the player has always used.
uint8_t ScaleLevel(const ReplayContext& t, uint8_t level);
void SetVoiceLevels(ReplayContext& t, int channel, uint8_t modulator, uint8_t carrier);
// Writes the eleven bytes into the channel's registers (cutting a sounding note) and records the
// instrument number as loaded there.
void LoadInstrument(ReplayContext& t, const song::Instrument& bytes, int channel, int number);
// The song's instrument `number` (1..31), or the instrument maker's working copy of it.
void LoadInstrument(ReplayContext& t, int channel, int number);
// The bytes the song plays for instrument `number`: the maker's working copy while it edits that
// instrument, else the song's.
const song::Instrument& PlayedInstrument(const ReplayContext& t, int number);
// The maker's working copy of instrument `number` (0: none, the maker is closed). During live
// play nothing is sent: every channel that has the instrument loaded takes the new bytes before
// its next note.
void SetWorkingInstrument(ReplayContext& t, int number, const song::Instrument& bytes);
// A preview during live play: `bytes` loaded on the channel and `note` started, without taking
// the channel from the song, which loads its own instrument again before its next note there.
void PreviewOnSongChannel(ReplayContext& t, int channel, const song::Instrument& bytes, int note);
void KeyOnNote(ReplayContext& t, int channel, int note);
// Starts a note (retriggered if one sounds) and feeds the spectrum.
void PlayNote(ReplayContext& t, int channel, int note);
void ReleaseNote(ReplayContext& t, int channel);
void SetFrequency(ReplayContext& t, int channel, uint16_t word);
uint16_t SlideUp(ReplayContext& t, int channel, uint8_t amount);
uint16_t SlideDown(ReplayContext& t, int channel, uint8_t amount);
void SilenceVoice(ReplayContext& t, int channel);
void SilenceAllVoices(ReplayContext& t);

}  // namespace fennick::replay
