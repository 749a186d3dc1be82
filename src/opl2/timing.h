// Where a register write lands in the chip's 72-clock cycle (master clocks from T0).
#pragma once

#include <cstdint>

namespace opl2 {

constexpr int kMasterClocksPerSample = 72;          // sample n = master clocks [72n, 72n+72)
constexpr double kSampleRate = 3579545.0 / 72.0;    // 49715.9 Hz
constexpr int kSlots = 18;
constexpr int kChannels = 9;

namespace timing {

// Slot s of the computation of sample m is handled at clock 72m + 17 + 4s; numbering the passes
// i = 18m + s gives clock 17 + 4i.
constexpr int kFirstPassClock = 17;

// The data strobe raises the internal write pulse 5-8 clocks later, on the chip's /4 clock: the
// pulse always lands on a clock = 3 (mod 4). A strobe at 72n + 4 or 72n + 8 is taken 7 clocks later.
constexpr uint64_t WritePulse(uint64_t dataStrobe) {
  return dataStrobe + 5 + ((2 - (dataStrobe & 3)) & 3);
}

// First pass index that sees a global register (01-08, BD) latched on the pulse: passes after the
// pulse. The result may be negative for writes in the first clocks of sample 0 (computation -1
// still has slots 14-17 to run then).
constexpr int64_t GlobalFirstPass(uint64_t dataStrobe) {
  return (static_cast<int64_t>(WritePulse(dataStrobe)) - 15) / 4;
}

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
constexpr int64_t Mod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

}  // namespace timing
}  // namespace opl2
