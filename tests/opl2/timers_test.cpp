// Timers 1 and 2 and the status register, on their own and through the chip's status port.
#include <gtest/gtest.h>

#include "opl2/chip.h"
#include "opl2/timers.h"

namespace {

// Clock of a global write at script position n, and the first clock a tick of sample k shows.
constexpr uint64_t At(uint64_t n) { return 72 * n + 8; }
constexpr uint64_t TickSeen(uint64_t k) { return 72 * k + opl2::Timers::kTickClock; }

TEST(Opl2Timers, IdleStatusReadsSix) {
  opl2::Timers t;
  EXPECT_EQ(t.Status(0), 0x06);
  EXPECT_EQ(t.Status(1'000'000), 0x06);
  opl2::Chip chip;
  EXPECT_EQ(chip.ReadStatus(0), 0x06);
}

TEST(Opl2Timers, FirstOverflowComesAtTheFirstTickTwoSamplesAfterTheStart) {
  // Timer 1 ticks in samples k = 2 (mod 4), timer 2 in k = 14 (mod 16); a start written at
  // sample s counts from sample s + 2. Preset FF overflows on the first counted tick.
  struct Case {
    uint8_t presetReg, start, flag;
    uint64_t s, firstTick;
  };
  const Case cases[] = {{0x02, 0x01, 0x40, 100, 102}, {0x02, 0x01, 0x40, 101, 106}, {0x02, 0x01, 0x40, 103, 106},
                        {0x03, 0x02, 0x20, 100, 110}, {0x03, 0x02, 0x20, 108, 110}, {0x03, 0x02, 0x20, 109, 126}};
  for (const Case& c : cases) {
    opl2::Timers t;
    t.Write(At(c.s - 4), c.presetReg, 0xFF);
    t.Write(At(c.s), 0x04, c.start);
    EXPECT_EQ(t.Status(TickSeen(c.firstTick) - 1), 0x06) << "start at " << c.s;
    EXPECT_EQ(t.Status(TickSeen(c.firstTick)), 0x86 | c.flag) << "start at " << c.s;
  }
}

TEST(Opl2Timers, OverflowPeriodIsTheRemainingCountTimesTheTick) {
  struct Case {
    uint8_t presetReg, start, preset;
    uint64_t samplesPerTick;
  };
  const Case cases[] = {{0x02, 0x01, 0x00, 4}, {0x02, 0x01, 0xF0, 4}, {0x03, 0x02, 0x00, 16}, {0x03, 0x02, 0x80, 16}};
  for (const Case& c : cases) {
    opl2::Timers t;
    t.Write(At(10), c.presetReg, c.preset);
    t.Write(At(20), 0x04, c.start);
    // Find the first overflow by stepping sample by sample.
    uint64_t k = 20;
    while ((t.Status(TickSeen(k)) & 0x80) == 0) ++k;
    t.Write(TickSeen(k) + 1, 0x04, 0x80);  // clear the flags; the timer keeps running
    EXPECT_EQ(t.Status(TickSeen(k) + 100) & 0xE0, 0);
    uint64_t next = k + 1;
    while ((t.Status(TickSeen(next)) & 0x80) == 0) ++next;
    EXPECT_EQ(next - k, (256 - c.preset) * c.samplesPerTick) << "preset " << int(c.preset);
  }
}

TEST(Opl2Timers, MasksHideFlagsAndResetClearsThem) {
  opl2::Timers t;
  t.Write(At(0), 0x02, 0xFF);
  t.Write(At(2), 0x03, 0xFF);
  t.Write(At(4), 0x04, 0x20 | 0x03);  // both running, timer 2 masked
  EXPECT_EQ(t.Status(At(100)), 0xC6);  // only timer 1 shows, with IRQ
  t.Write(At(101), 0x04, 0x80);        // IRQ reset: flags cleared, mask and start bits unchanged
  EXPECT_EQ(t.Status(At(101) + 1), 0xC6) << "takes effect only when latched";
  EXPECT_EQ(t.Status(At(101) + 8), 0x06);
  EXPECT_EQ(t.Status(At(104)), 0xC6);  // timer 1 still runs and overflows again; timer 2 still masked
  t.Write(At(105), 0x04, 0x40 | 0x03); // now timer 1 masked: its flag is cleared, timer 2 shows
  EXPECT_EQ(t.Status(At(106)) & 0x40, 0);
  EXPECT_EQ(t.Status(At(140)), 0xA6);
  t.Write(At(141), 0x04, 0x60 | 0x03); // both masked: no IRQ
  EXPECT_EQ(t.Status(At(200)), 0x06);
}

TEST(Opl2Timers, RewritingTheStartBitDoesNotRestartAndClearingItStops) {
  opl2::Timers t;
  t.Write(At(0), 0x02, 0x00);
  t.Write(At(2), 0x04, 0x01);          // counts from sample 6: overflow on the tick of sample 1026
  t.Write(At(500), 0x04, 0x01);        // no restart
  EXPECT_EQ(t.Status(TickSeen(1026) - 1), 0x06);
  EXPECT_EQ(t.Status(TickSeen(1026)), 0xC6);
  t.Write(At(1100), 0x04, 0x80);
  t.Write(At(1102), 0x04, 0x00);       // stopped
  EXPECT_EQ(t.Status(At(10000)), 0x06);
}

TEST(Opl2Timers, ChipStatusPortSeesTheTimers) {
  opl2::Chip chip;
  ASSERT_TRUE(chip.Write(At(0), 0x02, 0xFF));
  ASSERT_TRUE(chip.Write(At(2), 0x04, 0x01));
  EXPECT_EQ(chip.ReadStatus(TickSeen(6) - 1), 0x06);
  EXPECT_EQ(chip.ReadStatus(TickSeen(6)), 0xC6);
  chip.WritePort(0, 0x04, At(7) - 16);
  chip.WritePort(1, 0x80, At(7));
  EXPECT_EQ(chip.ReadStatus(At(8)), 0x06);
}

}  // namespace
