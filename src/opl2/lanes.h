// The slots' per-sample values laid out by channel, and the vector path that computes channels
// 0-5 across them at once (where the build and the processor have one).
#pragma once

#include <array>
#include <cstdint>

#include "opl2/registers.h"

namespace opl2 {

// One array per field: the modulators of channels 0-5 in lanes 0-5 and of channels 6-8 in lanes
// 8-10, the carriers 16 lanes further on. Channels 0-5 fill one eight-lane vector whose lanes 6
// and 7 hold nothing, so that the vector path never reads what the channel code of channels 6-8
// (rhythm mode's, too) has just stored one lane at a time.
inline constexpr int kLanes = 32;
inline constexpr int kCarrierLanes = 16;
inline constexpr int kVectorChannels = 6;
constexpr int LaneOf(int slot) {
  const int c = ChannelOfSlot(slot);
  return (c < kVectorChannels ? c : c + 2) + (slot % 6 >= 3 ? kCarrierLanes : 0);
}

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

// One computation of channels 0-5 without their envelope steps: each operator's value from its
// attenuation and accumulator as they stand, the accumulators advanced, the feedback histories
// and outputs stored (lanes 6 and 7 take values of no meaning). Returns what the six channels put
// in the mix.
using LaneKernel = int32_t (*)(Lanes& lanes);
// The vector kernel, or nullptr where the build or the processor has none.
LaneKernel VectorKernel();

}  // namespace opl2
