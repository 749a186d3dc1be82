// Instrument parameters: unpack and pack lose nothing, the complemented values, where each value's
// bits live, and the typed-entry limits.
#include <gtest/gtest.h>

#include "song/instrument_params.h"

namespace fennick {
namespace {

using song::Instrument;
using song::InstrumentParams;
using P = song::OperatorParam;

TEST(InstrumentParams, EveryValueOfEveryByteSurvivesUnpackAndPack) {
  // Each byte is varied over all 256 values on two different backgrounds, so a field that leaks
  // into a neighbouring byte or loses a bit shows.
  for (const Instrument& base : {song::DefaultInstrument, Instrument{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                                      0xFF, 0xFF, 0xFF, 0xFF}}}) {
    for (int b = 0; b < 11; ++b) {
      for (int v = 0; v < 256; ++v) {
        Instrument in = base;
        in[b] = static_cast<uint8_t>(v);
        ASSERT_EQ(song::PackParams(song::UnpackParams(in)), in) << "byte " << b << " value " << v;
      }
    }
  }
}

TEST(InstrumentParams, TheDefaultInstrumentIsAllZeros) {
  EXPECT_EQ(song::UnpackParams(song::DefaultInstrument), InstrumentParams{});
  EXPECT_EQ(song::PackParams(InstrumentParams{}), song::DefaultInstrument);
}

struct WorkedValue {
  int byte;
  uint8_t value;
  int index;      // parameter index
  uint8_t shown;  // its value
};

TEST(InstrumentParams, WorkedValues) {
  constexpr int kFm = InstrumentParams::kFreqModulation;
  constexpr int kFb = InstrumentParams::kModFeedback;
  const int op1Wave = InstrumentParams::IndexOf(0, P::WaveForm);
  const int op2Wave = InstrumentParams::IndexOf(1, P::WaveForm);
  const int op1Volume = InstrumentParams::IndexOf(0, P::Volume);
  const int op1Scaling = InstrumentParams::IndexOf(0, P::LevelScaling);
  const int op1Sustain = InstrumentParams::IndexOf(0, P::Sustain);
  const int op1Release = InstrumentParams::IndexOf(0, P::Release);
  const WorkedValue cases[] = {
      {0, 0x0E, kFm, 1},          {0, 0x0E, kFb, 7},           {0, 0x0F, kFm, 0},         {0, 0x0F, kFb, 7},
      {0, 0x31, kFm, 0},          {0, 0x31, kFb, 24},          {7, 0x05, op1Wave, 5},     {8, 0x05, op2Wave, 5},
      {9, 0x00, op1Volume, 63},   {9, 0x00, op1Scaling, 0},    {9, 0xFF, op1Volume, 0},   {9, 0xFF, op1Scaling, 3},
      {5, 0xF3, op1Sustain, 0},   {5, 0xF3, op1Release, 3},
  };
  for (const WorkedValue& c : cases) {
    Instrument in = song::DefaultInstrument;
    in[c.byte] = c.value;
    const InstrumentParams v = song::UnpackParams(in);
    EXPECT_EQ(v[c.index], c.shown) << "byte " << c.byte << " = " << int{c.value} << ", parameter " << c.index;
    EXPECT_EQ(song::PackParams(v)[c.byte], c.value);
  }

  InstrumentParams v;
  v.Op(0, P::Sustain) = 15;
  v.Op(0, P::Release) = 0;
  EXPECT_EQ(song::PackParams(v)[Instrument::ModSustainRelease], 0x00);
}

// Every parameter at its maximum, all others 0: exactly one byte changes from the default
// instrument, to the value given here. This pins each value to its byte and its bits.
TEST(InstrumentParams, EachValueLivesInItsOwnBitsOfItsOperatorsByte) {
  struct Placement {
    int byte;
    uint8_t value;
  };
  constexpr Placement kAtMaximum[song::kParamCount] = {
      {3, 0xF0}, {4, 0xF0},  // Attack
      {3, 0x0F}, {4, 0x0F},  // Decay
      {5, 0x00}, {6, 0x00},  // Sustain 15 is attenuation 0
      {5, 0xFF}, {6, 0xFF},  // Release
      {7, 0x03}, {8, 0x03},  // WaveForm
      {9, 0x00}, {10, 0x00},  // Volume 63 is attenuation 0
      {9, 0xFF}, {10, 0xFF},  // LevelScaling
      {1, 0x0F}, {2, 0x0F},  // FreqMultiplier
      {1, 0x80}, {2, 0x80},  // AmpVibrato
      {1, 0x40}, {2, 0x40},  // Vibrato
      {1, 0x20}, {2, 0x20},  // SustSound
      {1, 0x10}, {2, 0x10},  // Scaling
      {0, 0x00},             // FreqModulation 1 is connection bit 0
      {0, 0x0F},             // ModFeedback 7
  };
  for (int i = 0; i < song::kParamCount; ++i) {
    InstrumentParams v;
    v[i] = song::ParamTable[static_cast<size_t>(i)].maximum;
    Instrument expected = song::DefaultInstrument;
    expected[kAtMaximum[i].byte] = kAtMaximum[i].value;
    EXPECT_EQ(song::PackParams(v), expected) << "parameter " << i << " " << song::ParamTable[static_cast<size_t>(i)].name;
  }
}

TEST(InstrumentParams, TheTableNamesEachIndexAndATypedEntryIsLimitedToItsMaximum) {
  for (int i = 0; i < 24; ++i) {
    const song::ParamInfo& info = song::ParamTable[static_cast<size_t>(i)];
    EXPECT_EQ(info.op, i % 2) << i;
    EXPECT_EQ(InstrumentParams::IndexOf(info.op, static_cast<P>(info.row)), i);
  }
  EXPECT_EQ(song::ParamTable[InstrumentParams::kFreqModulation].name, "FreqModulation");
  EXPECT_EQ(song::ParamTable[InstrumentParams::kModFeedback].name, "ModFeedback");

  struct Typed {
    int index;
    unsigned typed;
    uint8_t stored;
  };
  const Typed cases[] = {
      {InstrumentParams::IndexOf(0, P::Volume), 99, 63},   {InstrumentParams::IndexOf(1, P::WaveForm), 9, 3},
      {InstrumentParams::IndexOf(0, P::Vibrato), 0, 0},    {InstrumentParams::IndexOf(1, P::Scaling), 5, 1},
      {InstrumentParams::IndexOf(0, P::Attack), 15, 15},   {InstrumentParams::IndexOf(1, P::LevelScaling), 4, 3},
      {InstrumentParams::kModFeedback, 24, 7},             {InstrumentParams::kFreqModulation, 2, 1},
  };
  for (const Typed& c : cases) EXPECT_EQ(song::ClampTypedValue(c.index, c.typed), c.stored) << c.index;

  // The feedback of a 31h byte 0, limited by a typed entry, packs without the extra bits.
  InstrumentParams v = song::UnpackParams(Instrument{{0x31, 0, 0, 0, 0, 0xF0, 0xF0, 0, 0, 0x3F, 0x3F}});
  v.ModFeedback() = song::ClampTypedValue(InstrumentParams::kModFeedback, v.ModFeedback());
  EXPECT_EQ(song::PackParams(v)[Instrument::FeedbackConnection], 0x0F);
}

}  // namespace
}  // namespace fennick
