// Instrument bytes to parameter values and back.
#include "song/instrument_params.h"

#include <algorithm>

namespace fennick::song {

namespace {

using P = OperatorParam;

// Takes bits high down to low, both included, and moves them to the bottom. Bits(B4h, 7, 4) shifts
// by 4 and masks with 15, giving 11.
constexpr uint8_t Bits(uint8_t byte, int high, int low) {
  return static_cast<uint8_t>((byte >> low) & ((1u << (high - low + 1)) - 1u));
}
// Cuts a sum to its low 8 bits, so unsigned arithmetic that wrapped below zero or ran past 255
// still ends in one byte.
constexpr uint8_t Byte(unsigned value) { return static_cast<uint8_t>(value & 0xFFu); }

constexpr ParamInfo Operator(std::string_view name, uint8_t maximum, int op, P row) {
  return {name, maximum, static_cast<int8_t>(op), static_cast<uint8_t>(row)};
}

}  // namespace

// The order must match InstrumentParams::IndexOf, 2 x row + operator: Volume is row 5, so its
// carrier entry sits at 11. ClampTypedValue looks maxima up by that index, so a moved line would
// limit the wrong parameter.
const std::array<ParamInfo, kParamCount> ParamTable = {{
    Operator("Attack", 15, 0, P::Attack),
    Operator("Attack", 15, 1, P::Attack),
    Operator("Decay", 15, 0, P::Decay),
    Operator("Decay", 15, 1, P::Decay),
    Operator("Sustain", 15, 0, P::Sustain),
    Operator("Sustain", 15, 1, P::Sustain),
    Operator("Release", 15, 0, P::Release),
    Operator("Release", 15, 1, P::Release),
    Operator("WaveForm", 3, 0, P::WaveForm),
    Operator("WaveForm", 3, 1, P::WaveForm),
    Operator("Volume", 63, 0, P::Volume),
    Operator("Volume", 63, 1, P::Volume),
    Operator("LevelScaling", 3, 0, P::LevelScaling),
    Operator("LevelScaling", 3, 1, P::LevelScaling),
    Operator("FreqMultiplier", 15, 0, P::FreqMultiplier),
    Operator("FreqMultiplier", 15, 1, P::FreqMultiplier),
    Operator("AmpVibrato", 1, 0, P::AmpVibrato),
    Operator("AmpVibrato", 1, 1, P::AmpVibrato),
    Operator("Vibrato", 1, 0, P::Vibrato),
    Operator("Vibrato", 1, 1, P::Vibrato),
    Operator("SustSound", 1, 0, P::SustSound),
    Operator("SustSound", 1, 1, P::SustSound),
    Operator("Scaling", 1, 0, P::Scaling),
    Operator("Scaling", 1, 1, P::Scaling),
    {"FreqModulation", 1, -1, 12},
    {"ModFeedback", 7, -1, 13},
}};

InstrumentParams UnpackParams(const Instrument& in) {
  using B = Instrument::Byte;
  InstrumentParams v;
  const uint8_t fc = in[B::FeedbackConnection];
  // The connection bit is inverted: a clear bit gives 1, a set bit gives 0.
  v.FreqModulation() = (fc & 1) == 0 ? 1 : 0;
  // Not masked to three bits: a stored FFh gives 127, and PackParams needs those upper bits to
  // restore the byte.
  v.ModFeedback() = static_cast<uint8_t>(fc >> 1);
  for (int op = 0; op < 2; ++op) {
    // Operator 1 reads the first byte of each pair, operator 2 the second.
    const uint8_t characteristic = in[B::ModCharacteristic + op];
    const uint8_t attackDecay = in[B::ModAttackDecay + op];
    const uint8_t sustainRelease = in[B::ModSustainRelease + op];
    const uint8_t scaleLevel = in[B::ModScaleLevel + op];
    v.Op(op, P::AmpVibrato) = Bits(characteristic, 7, 7);
    v.Op(op, P::Vibrato) = Bits(characteristic, 6, 6);
    v.Op(op, P::SustSound) = Bits(characteristic, 5, 5);
    v.Op(op, P::Scaling) = Bits(characteristic, 4, 4);
    v.Op(op, P::FreqMultiplier) = Bits(characteristic, 3, 0);
    v.Op(op, P::Attack) = Bits(attackDecay, 7, 4);
    v.Op(op, P::Decay) = Bits(attackDecay, 3, 0);
    // The register counts the other way round from the edited value: a stored 3 becomes Sustain
    // 12.
    v.Op(op, P::Sustain) = static_cast<uint8_t>(15 - Bits(sustainRelease, 7, 4));
    v.Op(op, P::Release) = Bits(sustainRelease, 3, 0);
    // Copied whole, since masking to 0..3 would lose the upper bits on repacking.
    v.Op(op, P::WaveForm) = in[B::ModWaveSelect + op];
    v.Op(op, P::LevelScaling) = Bits(scaleLevel, 7, 6);
    // Inverted like Sustain: stored level bits 0 give Volume 63, and 63 give 0.
    v.Op(op, P::Volume) = static_cast<uint8_t>(63 - Bits(scaleLevel, 5, 0));
  }
  return v;
}

Instrument PackParams(const InstrumentParams& v) {
  using B = Instrument::Byte;
  // Each byte is kept to its low 8 bits, whatever the values hold; values unpacked from bytes
  // always give those bytes back.
  Instrument out;
  // Undoes the inversion and the shift: FreqModulation 1 with ModFeedback 3 gives 0 + 6 = 6.
  out[B::FeedbackConnection] = Byte((1u - v.FreqModulation()) + 2u * v.ModFeedback());
  for (int op = 0; op < 2; ++op) {
    // The fields are added, not masked, so a value above its range carries into the field above
    // it: FreqMultiplier 16 adds to the Scaling bit.
    out[B::ModCharacteristic + op] =
        Byte(128u * v.Op(op, P::AmpVibrato) + 64u * v.Op(op, P::Vibrato) + 32u * v.Op(op, P::SustSound) +
             16u * v.Op(op, P::Scaling) + v.Op(op, P::FreqMultiplier));
    out[B::ModAttackDecay + op] = Byte(16u * v.Op(op, P::Attack) + v.Op(op, P::Decay));
    out[B::ModSustainRelease + op] = Byte(16u * (15u - v.Op(op, P::Sustain)) + v.Op(op, P::Release));
    out[B::ModWaveSelect + op] = v.Op(op, P::WaveForm);
    // LevelScaling 2 with Volume 40 gives 128 + 23 = 151.
    out[B::ModScaleLevel + op] = Byte(64u * v.Op(op, P::LevelScaling) + (63u - v.Op(op, P::Volume)));
  }
  return out;
}

// Compares before narrowing, so 256 typed for Volume gives 63 and not 0. The index must be 0..25,
// as the table lookup does not check it.
uint8_t ClampTypedValue(int index, unsigned value) {
  return static_cast<uint8_t>(std::min<unsigned>(value, ParamTable[static_cast<size_t>(index)].maximum));
}

}  // namespace fennick::song
