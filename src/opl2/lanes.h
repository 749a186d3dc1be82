// The slots' per-sample values laid out by channel, and the vector path that computes channels
// 0-7 across them at once (where the build and the processor have one).
#pragma once

#include <array>
#include <cstdint>

#include "opl2/registers.h"

namespace opl2 {

// One array per field: modulators in lanes 0-8, carriers in lanes 16-24, so that eight channels'
// values of one field sit side by side.
inline constexpr int kLanes = 32;
inline constexpr int kCarrierLanes = 16;
constexpr int LaneOf(int slot) { return ChannelOfSlot(slot) + (slot % 6 >= 3 ? kCarrierLanes : 0); }

struct Lanes {
  alignas(16) std::array<uint32_t, kLanes> acc{};   // 19-bit phase accumulator, in the top 19 bits (wraps by itself)
  alignas(16) std::array<uint32_t, kLanes> inc{};   // phase increment this sample (vibrato included), same scale
  alignas(16) std::array<uint32_t, kLanes> att8{};  // 8 * (level + 4*TL + KSL) + tremolo: attenuation in log units
  alignas(16) std::array<int32_t, kLanes> out1{};   // value of the last computation
  alignas(16) std::array<int32_t, kLanes> fbSum{};  // values of the last two computations added (feedback history)
  alignas(16) std::array<int32_t, kLanes> heard{};  // -1 when the value goes into the mix (connection, mute folded in)
  alignas(16) std::array<int32_t, kLanes> mute{};   // the die's mute signal for the next sample (restart aside)
  alignas(16) std::array<int32_t, kLanes> fbMask{};     // 0 when FB = 0
  alignas(16) std::array<uint32_t, kLanes> fbShift{};   // 9 - FB
  alignas(16) std::array<int32_t, kLanes> modMask{};    // -1 when the modulator's view of CON is FM
  alignas(16) std::array<uint32_t, kLanes> waveBase{};  // 1024 * WS: offset of the waveform in tables::kWaves
};

// What channels 0-7 (0-5) put in the output: slots 0-14 (early) and slots 15-17 (late, heard one
// sample later), and the carrier of channel 7 as it went into the mix.
struct LaneMix {
  int32_t early;
  int32_t late;
  int32_t carrier7;
};

// One computation of channels 0-7 outside rhythm mode, or of channels 0-5 alone (lanes 6 and 7
// left as they are), without the envelope steps: each operator's value from its attenuation and
// accumulator as they stand, the accumulators advanced, the feedback histories and outputs
// stored.
using LaneKernel = LaneMix (*)(Lanes& lanes);
struct LaneKernels {
  LaneKernel eightChannels;
  LaneKernel sixChannels;
};
// The vector kernels, or nullptr where the build or the processor has none.
const LaneKernels* VectorKernels();

}  // namespace opl2
