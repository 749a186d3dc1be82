// YM3812 register map and the named accessors every other part of the chip reads fields through.
#pragma once

#include <cstdint>

namespace opl2 {

// Register map (all registers are write-only; bits marked '.' are unused)
//
//   reg      |  7   |  6   |  5   |  4   |  3   |  2   |  1   |  0   |
//   ---------+------+------+------+------+------+------+------+------+
//   01       | test | test | WSE  | test | test | test | test | test |  WSE: E0-F5 writable
//   02       |            timer 1 preset (ticks of 4 samples)        |
//   03       |            timer 2 preset (ticks of 16 samples)       |
//   04       | RST  | MSK1 | MSK2 |  .   |  .   |  .   | ST2  | ST1  |  RST=1: clear flags only
//   08       | CSM  | NTS  |  .   |  .   |  .   |  .   |  .   |  .   |
//   20-35    |  AM  | VIB  | EGT  | KSR  |          MULT             |  per operator
//   40-55    |    KSL      |                 TL                      |  per operator
//   60-75    |            AR             |           DR              |  per operator
//   80-95    |            SL             |           RR              |  per operator
//   A0-A8    |                F-number bits 7-0                      |  per channel
//   B0-B8    |  .   |  .   | KEY  |       BLOCK        |  F 9-8      |  per channel
//   BD       | AMD  | VIBD | RHY  |  BD  |  SD  | TOM  |  CY  |  HH  |
//   C0-C8    |  .   |  .   |  .   |  .   |        FB          | CON  |  per channel
//   E0-F5    |  .   |  .   |  .   |  .   |  .   |  .   |     WS      |  per operator
//
// Operator registers are base + offset, offsets 00-05, 08-0D, 10-15 (slot s = offset - 2*(offset/8)).
// Channel register addresses A9/B9/C9 and AE/BE/CE act on channel 0, AA/BA/CA and AF/BF/CF on
// channel 1, AB/BB/CB on channel 2 (the die's slot decoder aliases them); the rest of the holes do
// nothing.
namespace reg {

// 01
constexpr bool WaveSelectEnable(uint8_t r01) { return r01 & 0x20; }
// 04
constexpr bool IrqReset(uint8_t r04) { return r04 & 0x80; }
constexpr bool MaskTimer1(uint8_t r04) { return r04 & 0x40; }
constexpr bool MaskTimer2(uint8_t r04) { return r04 & 0x20; }
constexpr bool StartTimer2(uint8_t r04) { return r04 & 0x02; }
constexpr bool StartTimer1(uint8_t r04) { return r04 & 0x01; }
// 08
constexpr bool Csm(uint8_t r08) { return r08 & 0x80; }
constexpr bool NoteSelect(uint8_t r08) { return r08 & 0x40; }
// 20-35
constexpr bool Tremolo(uint8_t r20) { return r20 & 0x80; }
constexpr bool Vibrato(uint8_t r20) { return r20 & 0x40; }
constexpr bool Sustained(uint8_t r20) { return r20 & 0x20; }
constexpr bool KeyScaleRate(uint8_t r20) { return r20 & 0x10; }
constexpr int Multiplier(uint8_t r20) { return r20 & 0x0F; }
// 40-55
constexpr int KeyScaleLevel(uint8_t r40) { return r40 >> 6; }
constexpr int TotalLevel(uint8_t r40) { return r40 & 0x3F; }
// 60-75
constexpr int AttackRate(uint8_t r60) { return r60 >> 4; }
constexpr int DecayRate(uint8_t r60) { return r60 & 0x0F; }
// 80-95
constexpr int SustainLevel(uint8_t r80) { return r80 >> 4; }
constexpr int ReleaseRate(uint8_t r80) { return r80 & 0x0F; }
// A0-A8 / B0-B8
constexpr int FNumber(uint8_t rA0, uint8_t rB0) { return ((rB0 & 0x03) << 8) | rA0; }
constexpr bool KeyOn(uint8_t rB0) { return rB0 & 0x20; }
constexpr int Block(uint8_t rB0) { return (rB0 >> 2) & 0x07; }
// BD
constexpr bool DeepTremolo(uint8_t rBD) { return rBD & 0x80; }
constexpr bool DeepVibrato(uint8_t rBD) { return rBD & 0x40; }
constexpr bool Rhythm(uint8_t rBD) { return rBD & 0x20; }
constexpr uint8_t DrumKeys(uint8_t rBD) { return rBD & 0x1F; }
// C0-C8
constexpr int Feedback(uint8_t rC0) { return (rC0 >> 1) & 0x07; }
constexpr bool Additive(uint8_t rC0) { return rC0 & 0x01; }
// E0-F5
constexpr int WaveSelect(uint8_t rE0) { return rE0 & 0x03; }

// Decoding of register addresses.
constexpr bool IsGlobal(uint8_t r) { return r < 0x20 || r == 0xBD; }
// Operator slot addressed by an operator register, or -1 for the holes.
constexpr int OperatorSlot(uint8_t r) {
  const int offset = r & 0x1F;
  if (offset >= 0x16 || (offset & 7) >= 6) return -1;
  return offset - 2 * (offset >> 3);
}
// Channel addressed by the low nibble of an A0/B0/C0 register (with the die's aliases), or -1.
constexpr int ChannelOf(uint8_t r) {
  constexpr int8_t kMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, -1, -1, 0, 1};
  return kMap[r & 0x0F];
}

// What a register address reaches.
enum class Target { kNothing, kTimers, kWaveSelectEnable, kGlobal, kOperator, kChannel };
constexpr Target TargetOf(uint8_t r) {
  if (r >= 0x02 && r <= 0x04) return Target::kTimers;
  if (r == 0x01) return Target::kWaveSelectEnable;
  if (r == 0x08 || r == 0xBD) return Target::kGlobal;
  if ((r >= 0x20 && r < 0xA0) || (r >= 0xE0 && r <= 0xF5)) return OperatorSlot(r) >= 0 ? Target::kOperator : Target::kNothing;
  if (r >= 0xA0 && r <= 0xCF) return ChannelOf(r) >= 0 ? Target::kChannel : Target::kNothing;
  return Target::kNothing;
}

}  // namespace reg

// Slot layout: channel c has its modulator in slot 6*(c/3) + c%3 and its carrier 3 slots later.
constexpr int ModulatorSlot(int channel) { return 6 * (channel / 3) + channel % 3; }
constexpr int CarrierSlot(int channel) { return ModulatorSlot(channel) + 3; }
constexpr int ChannelOfSlot(int slot) { return 3 * (slot / 6) + slot % 3; }

}  // namespace opl2
