// The 26 values an instrument is edited as, unpacked from and packed into its eleven register
// bytes. Both directions are pure and lose nothing: packing what was unpacked gives back the same
// eleven bytes for every byte value, extra bits included. Only a typed entry limits a value to
// its range (ClampTypedValue).
//
//   byte 0  FeedbackConnection   bits 7-1 ModFeedback (0..7 typed, 0..127 from stored bytes)
//                                bit 0    connection; FreqModulation = 1 - bit
//   byte 1/2 Characteristic      bit 7 AmpVibrato, 6 Vibrato, 5 SustSound, 4 Scaling,
//                                bits 3-0 FreqMultiplier
//   byte 3/4 AttackDecay         bits 7-4 Attack, 3-0 Decay
//   byte 5/6 SustainRelease      bits 7-4 15 - Sustain, 3-0 Release
//   byte 7/8 WaveSelect          the whole byte is WaveForm (0..3 typed, 0..255 stored)
//   byte 9/10 ScaleLevel         bits 7-6 LevelScaling, 5-0 63 - Volume
//
// Odd bytes belong to operator 1 (the modulator), even ones to operator 2 (the carrier).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "song/song.h"

namespace fennick::song {

// The twelve values each operator has, in the order of the instrument maker's rows.
enum class OperatorParam : uint8_t {
  Attack,
  Decay,
  Sustain,
  Release,
  WaveForm,
  Volume,
  LevelScaling,
  FreqMultiplier,
  AmpVibrato,
  Vibrato,
  SustSound,
  Scaling,
};
inline constexpr int kOperatorParams = 12;
inline constexpr int kParamCount = 26;

// The 26 values, indexed as the instrument maker's cursor walks them: index 2 x row + operator
// for the twelve operator rows (operator 0 is operator 1, the modulator), then FreqModulation
// (24) and ModFeedback (25).
struct InstrumentParams {
  static constexpr int kFreqModulation = 24;
  static constexpr int kModFeedback = 25;
  static constexpr int IndexOf(int op, OperatorParam p) { return 2 * static_cast<int>(p) + op; }

  std::array<uint8_t, kParamCount> values{};

  uint8_t& operator[](int i) { return values[static_cast<size_t>(i)]; }
  uint8_t operator[](int i) const { return values[static_cast<size_t>(i)]; }
  uint8_t& Op(int op, OperatorParam p) { return (*this)[IndexOf(op, p)]; }
  uint8_t Op(int op, OperatorParam p) const { return (*this)[IndexOf(op, p)]; }
  uint8_t& FreqModulation() { return (*this)[kFreqModulation]; }
  uint8_t FreqModulation() const { return (*this)[kFreqModulation]; }
  uint8_t& ModFeedback() { return (*this)[kModFeedback]; }
  uint8_t ModFeedback() const { return (*this)[kModFeedback]; }
  friend bool operator==(const InstrumentParams&, const InstrumentParams&) = default;
};

struct ParamInfo {
  std::string_view name;  // the field's name
  uint8_t maximum;        // what a typed entry is limited to
  int8_t op;              // 0 or 1 for an operator value, -1 for the two voice values
  uint8_t row;            // 0..11 for an operator value (its OperatorParam), 12 and 13 for the voice values
};

// One entry per index of InstrumentParams.
extern const std::array<ParamInfo, kParamCount> ParamTable;

InstrumentParams UnpackParams(const Instrument& instrument);
Instrument PackParams(const InstrumentParams& params);

// A typed value for parameter index i, limited to that parameter's maximum.
uint8_t ClampTypedValue(int index, unsigned value);

}  // namespace fennick::song
