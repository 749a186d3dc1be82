// The emulated PC: port bus, timer, interrupt controller, VGA attribute controller, OPL2 ports,
// keyboard and the passing of emulated time.
#include "platform/machine.h"

#include <algorithm>

#include "platform/ports.h"
namespace fennick::platform {

using namespace port;

// ---------------------------------------------------------------- port bus

void PortBus::Out(uint16_t port, uint8_t value) {
  machine_.BeforeAccess();
  if (PortDevice* device = devices_[port & kPortMask]) device->Output(port & kPortMask, value, machine_.Clock());
  machine_.AfterAccess();
}

uint8_t PortBus::In(uint16_t port) {
  machine_.BeforeAccess();
  uint8_t value = 0xFF;
  if (PortDevice* device = devices_[port & kPortMask]) value = device->Input(port & kPortMask, machine_.Clock());
  machine_.AfterAccess();
  return value;
}

// ---------------------------------------------------------------- devices

void Machine::Timer::Output(uint16_t port, uint8_t value, PcClock clock) {
  if (port == kTimerMode) {
    // Only channel 0 is wired to anything. A control word for it stops the count until the new
    // divisor has been loaded, low byte first.
    if ((value >> 6) == 0) {
      running = false;
      expectHigh = false;
      nextDue = kForever;
    }
    return;
  }
  if (port != kTimerData0) return;
  if (!expectHigh) {
    lowByte = value;
    expectHigh = true;
    return;
  }
  expectHigh = false;
  uint32_t d = static_cast<uint32_t>(lowByte) | (static_cast<uint32_t>(value) << 8);
  divisor = d == 0 ? 65536 : d;
  running = true;
  // The count starts at the end of this access.
  nextDue = clock + 1 + divisor;
}

uint8_t Machine::Timer::Input(uint16_t, PcClock) { return 0; }

void Machine::InterruptController::Output(uint16_t port, uint8_t value, PcClock) {
  if (port == kPicCommand && value == 0x20) inService = false;
}

uint8_t Machine::InterruptController::Input(uint16_t, PcClock) { return 0; }

void Machine::Vga::Output(uint16_t port, uint8_t value, PcClock) {
  if (port != kVgaAttribute) return;
  if (!dataNext) {
    index = value;
  } else {
    registers[index & 0x1F] = value;
  }
  dataNext = !dataNext;
}

uint8_t Machine::Vga::Input(uint16_t port, PcClock) {
  if (port == kVgaInputStatus) {
    // Reading the input status register resets the attribute controller's flip-flop to
    // "index". Bit 0 (display disabled / blanking) toggles from read to read, so a wait for a
    // blanking edge finishes in a few reads.
    dataNext = false;
    blanking = !blanking;
    return blanking ? 0x09 : 0x00;
  }
  if (port == kVgaAttributeRead) return registers[index & 0x1F];
  return 0xFF;
}

void Machine::OplPorts::Output(uint16_t port, uint8_t value, PcClock clock) {
  if (port == kOplIndex) {
    index = value;
  } else if (port == kOplData) {
    timers.Write(3 * clock, index, value);
    host.OplWrite(clock, index, value);
  }
}

uint8_t Machine::OplPorts::Input(uint16_t port, PcClock clock) {
  // The status register comes from the chip's timers, kept here on the program's side of the
  // card so that a read never waits for the audio; the data port cannot be read.
  return port == kOplIndex ? timers.Status(3 * clock) : 0xFF;
}

// ---------------------------------------------------------------- keyboard

bool Keyboard::KeyWaiting() {
  if (pendingScan_ || peeked_) return true;
  peeked_ = machine_.HostSide().PollKey(machine_.Clock());
  return peeked_.has_value();
}

KeyEvent Keyboard::ReadKey() {
  if (pendingScan_) {
    uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return KeyEvent::Extended(scan);
  }
  for (;;) {
    if (peeked_) {
      KeyEvent key = *peeked_;
      peeked_.reset();
      return key;
    }
    peeked_ = machine_.HostSide().PollKey(machine_.Clock());
    if (!peeked_) machine_.Idle(kForever, true);
  }
}

uint8_t Keyboard::ReadKeyCode() {
  if (pendingScan_) {
    uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  KeyEvent key = ReadKey();
  if (key.IsExtended()) {
    pendingScan_ = key.scan;
    return 0;
  }
  return key.ascii;
}

// ---------------------------------------------------------------- machine

Machine::Machine(Host& host)
    : host_(host),
      console_(video_, [&host] { host.Bell(); }),
      keyboard_(*this),
      ports_(*this),
      timer_(*this),
      opl_(host) {
  ports_.Attach(kPicCommand, &pic_);
  ports_.Attach(kTimerData0, &timer_);
  ports_.Attach(kTimerMode, &timer_);
  ports_.Attach(kVgaAttribute, &vga_);
  ports_.Attach(kVgaAttributeRead, &vga_);
  ports_.Attach(kVgaInputStatus, &vga_);
  ports_.Attach(kOplIndex, &opl_);
  ports_.Attach(kOplData, &opl_);
  // The power-on handler only acknowledges the interrupt.
  timerVector_ = [this] { ports_.Out(kPicCommand, 0x20); };
  // On a real clock the timer interrupt goes on while the disk works, at most a millisecond
  // late in noticing that the disk is done.
  if (host.RealTime()) {
    dos_.SetDiskWait([this](const std::function<bool()>& done) {
      while (!done()) Idle(std::min(NextInterruptDue(), clock_ + kPcClockHz / 1000), false);
    });
  }
}

Machine::~Machine() = default;

void Machine::EnableInterrupts() {
  interruptsEnabled_ = true;
}

PcClock Machine::NextInterruptDue() const {
  if (!timer_.running) return kForever;
  return timer_.nextDue;
}

void Machine::TakeDueInterrupts() {
  while (timer_.running && timer_.nextDue <= clock_) {
    pic_.pending = true;
    timer_.nextDue += timer_.divisor;
  }
  if (pic_.pending && interruptsEnabled_ && !pic_.inService && !inInterrupt_) {
    RaiseTimerInterrupt();
  }
}

void Machine::RaiseTimerInterrupt() {
  pic_.pending = false;
  pic_.inService = true;
  inInterrupt_ = true;
  struct Leave {
    Machine& m;
    ~Leave() {
      m.inInterrupt_ = false;
      ++m.interruptsTaken_;
    }
  } leave{*this};
  if (timerVector_) timerVector_();
}

void Machine::BeforeAccess() {
  if (!inInterrupt_) TakeDueInterrupts();
}

void Machine::Present() {
  host_.Present(video_, console_.HardwareCursor(), BorderColour());
  host_.PresentExtra(extra_);
}

void Machine::Idle(PcClock until, bool wakeOnKey) {
  TakeDueInterrupts();
  Present();
  PcClock target = std::min(until, interruptsEnabled_ ? NextInterruptDue() : kForever);
  PcClock now = host_.WaitUntil(clock_, target, wakeOnKey);
  clock_ = std::max(clock_, now);
  TakeDueInterrupts();
}

void Machine::WaitForInterrupt() {
  uint64_t before = interruptsTaken_;
  TakeDueInterrupts();
  while (interruptsTaken_ == before) Idle(kForever, false);
}

}  // namespace fennick::platform
