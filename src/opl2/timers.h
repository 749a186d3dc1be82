// Timers 1 and 2 and the status register. Usable on its own: fed the writes to registers 02, 03
// and 04 with their master clocks, it answers the status byte at any later clock without running
// the synthesis.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace opl2 {

class Timers {
 public:
  Timers() { Reset(); }
  void Reset();

  // A write with its data strobe at `masterClock`; registers other than 02, 03 and 04 are ignored.
  // Writes and status reads must come in non-decreasing clock order.
  void Write(uint64_t masterClock, uint8_t reg, uint8_t value);
  // Status as read from port 0 at `masterClock`: bit 7 IRQ, bit 6 timer 1 flag, bit 5 timer 2
  // flag, bits 2 and 1 always set (0x06 when idle).
  uint8_t Status(uint64_t masterClock);

  // The tick of a timer in sample k is seen by reads from this clock of the sample on.
  static constexpr int kTickClock = 17;
  static constexpr int kTimer1Step = 4;   // samples per tick
  static constexpr int kTimer2Step = 16;

  // The sample from which a write to 02-04 with its data strobe at `dataStrobe` is in force.
  static int64_t WriteSample(uint64_t dataStrobe);
  // The first tick that counts after a start bit in force from sample `sample`.
  static int64_t FirstTick(int64_t sample, int samplesPerTick);

 private:
  struct Timer {
    int ticksPerStep;      // 4 samples for timer 1, 16 for timer 2
    uint8_t preset = 0;
    bool running = false;
    bool masked = false;
    bool flag = false;
    int counter = 0;
    int64_t nextTick = 0;  // sample index of the next tick that counts
  };
  struct Pending {
    uint64_t pulse;
    uint8_t reg;
    uint8_t value;
  };

  void AdvanceTo(uint64_t clock);
  void RunTicks(Timer& t, int64_t lastSample);
  void Apply(const Pending& w);
  static void Start(Timer& t, int64_t sample);
  static int64_t PulseSample(uint64_t pulse);

  std::array<Timer, 2> timers_{};
  static constexpr size_t kPendingCapacity = 8;
  std::array<Pending, kPendingCapacity> pending_{};
  size_t pendingHead_ = 0;
  size_t pendingCount_ = 0;
};

}  // namespace opl2
