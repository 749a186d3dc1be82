// Emulated time on the port bus: one clock per access, the timer's due times, interrupts, the
// VGA attribute controller and the card's ports.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_host.h"
#include "platform/machine.h"

namespace fennick::platform {
namespace {

// The host is declared before the machine, which is built on it.
class MachineTest : public ::testing::Test {
 protected:
  // Control word 0x36 selects channel 0 with the low byte first, then the high byte. On a fresh
  // machine the three outputs take clocks 0, 1 and 2, so in the tests below the count starts at 3.
  void ProgramTimer(uint16_t divisor) {
    machine.Ports().Out(0x43, 0x36);
    machine.Ports().Out(0x40, static_cast<uint8_t>(divisor & 0xFF));
    machine.Ports().Out(0x40, static_cast<uint8_t>(divisor >> 8));
  }
  host::HeadlessHost host;
  Machine machine{host};
};

TEST_F(MachineTest, EveryPortAccessTakesOneClockAndUnownedPortsReadFF) {
  EXPECT_EQ(machine.Clock(), 0u);
  machine.Ports().Out(0x300, 1);
  EXPECT_EQ(machine.Ports().In(0x301), 0xFF);
  EXPECT_EQ(machine.Clock(), 2u);
}

TEST_F(MachineTest, OplDataOutputsReachTheHostWithTheirClock) {
  machine.Ports().Out(0x388, 0xB0);
  for (int i = 0; i < 6; ++i) machine.Ports().In(0x388);
  machine.Ports().Out(0x389, 0x31);
  ASSERT_EQ(host.OplWrites().size(), 1u);
  // The index output takes clock 0 and the six reads clocks 1 to 6, so the data output falls in
  // clock 7. Its record carries the index chosen earlier; the index output makes no record of its
  // own.
  EXPECT_EQ(host.OplWrites()[0], (host::OplWriteRecord{7, 0xB0, 0x31}));
}

TEST_F(MachineTest, StatusPortReadsTheCardsTimers) {
  EXPECT_EQ(machine.Ports().In(0x388) & 0xE0, 0x00);
  // Timer 1 preset FF, started: it overflows after 4 samples (96 clocks).
  machine.Ports().Out(0x388, 0x02);
  machine.Ports().Out(0x389, 0xFF);
  machine.Ports().Out(0x388, 0x04);
  machine.Ports().Out(0x389, 0x01);
  // An unowned port lets 200 clocks pass, more than the 96 needed, without touching the card.
  for (int i = 0; i < 200; ++i) machine.Ports().In(0x300);
  EXPECT_EQ(machine.Ports().In(0x388) & 0xC0, 0xC0);
}

TEST_F(MachineTest, TimerInterruptsFallDueEveryDivisorClocksFromTheHighByte) {
  std::vector<PcClock> taken;
  machine.SetTimerVector([&] {
    taken.push_back(machine.Clock());
    machine.Ports().Out(0x20, 0x20);
  });
  ProgramTimer(1000);  // high byte written in clock 2: the count starts at 3
  machine.WaitForInterrupt();
  machine.WaitForInterrupt();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], 1003u);
  // The period runs from due time to due time, 1003 + 1000, and is not delayed by the clock the
  // handler spent on its output.
  EXPECT_EQ(taken[1], 2003u);
  EXPECT_EQ(machine.Clock(), 2004u);  // the handler's end-of-interrupt took its clock
}

TEST_F(MachineTest, ADueInterruptIsTakenBeforeTheNextAccess) {
  std::vector<PcClock> taken;
  machine.SetTimerVector([&] {
    taken.push_back(machine.Clock());
    machine.Ports().Out(0x20, 0x20);
  });
  ProgramTimer(10);
  for (int i = 0; i < 10; ++i) machine.Ports().In(0x300);  // clocks 3..12
  // The clock already stands at 13, but a due interrupt is not taken until the next access begins.
  EXPECT_TRUE(taken.empty());
  machine.Ports().In(0x300);  // due at 13: taken first
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0], 13u);
}

TEST_F(MachineTest, DivisorZeroMeans65536) {
  ProgramTimer(0);
  EXPECT_EQ(machine.TimerDivisor(), 65536u);
  machine.WaitForInterrupt();
  EXPECT_EQ(machine.Clock(), 3u + 65536u + 1u);  // the power-on handler acknowledges
}

TEST_F(MachineTest, InterruptsWaitWhileDisabledAndAreMerged) {
  int count = 0;
  machine.SetTimerVector([&] {
    ++count;
    machine.Ports().Out(0x20, 0x20);
  });
  ProgramTimer(5);
  machine.DisableInterrupts();
  // Thirty reads bring the clock from 3 to 33, past the due times 8, 13, 18, 23, 28 and 33. They
  // leave a single request, so the handler runs once after interrupts are enabled.
  for (int i = 0; i < 30; ++i) machine.Ports().In(0x300);
  EXPECT_EQ(count, 0);
  machine.EnableInterrupts();
  machine.Ports().In(0x300);
  EXPECT_EQ(count, 1);
}

TEST_F(MachineTest, WithoutEndOfInterruptNoFurtherInterruptIsTaken) {
  int count = 0;
  // This handler sends no end-of-interrupt, so the due times after the first one stay blocked
  // until the test itself writes 0x20 to port 0x20.
  machine.SetTimerVector([&] { ++count; });
  ProgramTimer(5);
  for (int i = 0; i < 40; ++i) machine.Ports().In(0x300);
  EXPECT_EQ(count, 1);
  machine.Ports().Out(0x20, 0x20);
  machine.Ports().In(0x300);
  EXPECT_EQ(count, 2);
}

TEST_F(MachineTest, AttributeControllerTakesIndexThenDataAfterTheStatusRead) {
  machine.Ports().Out(0x3C0, 0x05);  // leaves the flip-flop at "data"
  // Without this read 0x11 would be taken as data for index 0x05, and the border register, index
  // 0x11, would not be selected.
  machine.Ports().In(0x3DA);         // back to "index"
  machine.Ports().Out(0x3C0, 0x11);
  machine.Ports().Out(0x3C0, 0x01);
  machine.Ports().Out(0x3C0, 0x20);
  EXPECT_EQ(machine.BorderColour(), 1);
  // Bit 0 of the input status toggles, so a wait for a blanking edge ends.
  uint8_t a = machine.Ports().In(0x3DA) & 1;
  uint8_t b = machine.Ports().In(0x3DA) & 1;
  EXPECT_NE(a, b);
}

TEST_F(MachineTest, WaitingForAKeyRunsTimeToTheKeysTime) {
  int count = 0;
  machine.SetTimerVector([&] {
    ++count;
    machine.Ports().Out(0x20, 0x20);
  });
  ProgramTimer(100);
  host.Type(KeyEvent::Ascii('a'), 1050);
  EXPECT_EQ(machine.Keys().ReadKeyCode(), 'a');
  // Due times run 103, 203 and so on up to 1003; the next, 1103, lies after the key at 1050.
  EXPECT_EQ(count, 10);
  EXPECT_GE(machine.Clock(), 1050u);
}

TEST_F(MachineTest, ExtendedKeysArriveAsZeroThenScanCode) {
  host.Type(KeyEvent::Extended(81));
  EXPECT_TRUE(machine.Keys().KeyWaiting());
  EXPECT_EQ(machine.Keys().ReadKeyCode(), 0);
  // One key press gives two codes, so the keyboard must still report a key after the zero has been
  // read.
  EXPECT_TRUE(machine.Keys().KeyWaiting());
  EXPECT_EQ(machine.Keys().ReadKeyCode(), 81);
  EXPECT_FALSE(machine.Keys().KeyWaiting());
}

}  // namespace
}  // namespace fennick::platform
