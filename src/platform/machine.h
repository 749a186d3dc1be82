// The emulated PC the program believes it runs on: text screen, keyboard, the port bus with its
// devices (timer, interrupt controller, VGA attribute controller, the OPL2 card's two ports), the
// timer interrupt vector and emulated time.
//
// Time is counted in PC clocks. Every port access takes one clock and nothing else the program
// does takes time. The timer's count starts at the end of the access that writes the high byte of
// channel 0's divisor d (clock t0; d = 0 means 65536); interrupt k is due at t0 + k*d and is taken
// before the next access once it is due and interrupts are enabled. Waiting (for a frame or a key)
// lets time run to the next event through the host: virtually on the headless host, following the
// real clock on the terminal host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/video_memory.h"
#include "opl2/timers.h"

namespace fennick::platform {

class Machine;

// A device on the port bus. `clock` is the PC clock in which the access is made.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual void Output(uint16_t port, uint8_t value, PcClock clock) = 0;
  virtual uint8_t Input(uint16_t port, PcClock clock) = 0;
};

class PortBus {
 public:
  explicit PortBus(Machine& machine) : machine_(machine) {}
  // Devices sit in the PC's 10-bit I/O space (ports 0x000..0x3FF); higher addresses alias it,
  // as on the ISA bus.
  void Attach(uint16_t port, PortDevice* device) { devices_[port & kPortMask] = device; }
  // One byte out or in; each takes one PC clock. Ports nobody owns read 0xFF.
  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port);

 private:
  static constexpr uint16_t kPortMask = 0x3FF;
  Machine& machine_;
  std::array<PortDevice*, kPortMask + 1> devices_{};
};

// An interrupt handler as installed on a vector. An empty handler does nothing.
using InterruptHandler = std::function<void()>;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine) : machine_(machine) {}
  // True when a key can be read without waiting.
  bool KeyWaiting();
  // Waits for a key and returns one code: an extended key gives 0, then its scan code.
  uint8_t ReadKeyCode();
  // Waits for a key and returns it whole (both codes of an extended key).
  KeyEvent ReadKey();

 private:
  Machine& machine_;
  std::optional<uint8_t> pendingScan_;
  std::optional<KeyEvent> peeked_;
};

class Machine {
 public:
  explicit Machine(Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  Host& HostSide() { return host_; }
  VideoMemory& Video() { return video_; }
  const VideoMemory& Video() const { return video_; }
  Console& Con() { return console_; }
  const Console& Con() const { return console_; }
  Keyboard& Keys() { return keyboard_; }
  PortBus& Ports() { return ports_; }
  Dos& Files() { return dos_; }

  // Emulated time.
  PcClock Clock() const { return clock_; }
  // Maskable interrupts off and on (the timer reprogramming runs between them).
  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts();
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  // True while the timer interrupt's handler runs.
  bool InInterrupt() const { return inInterrupt_; }
  // Waits until the next timer interrupt has been taken (returns at once if one is due).
  void WaitForInterrupt();
  // The timer interrupt vector (8). The handler installed at power-on acknowledges the
  // interrupt controller and nothing else.
  InterruptHandler GetTimerVector() const { return timerVector_; }
  void SetTimerVector(InterruptHandler handler) { timerVector_ = std::move(handler); }
  // Timer channel 0 as programmed: the divisor in force (65536 for 0), or 0 while it has not
  // been programmed since power-on.
  uint32_t TimerDivisor() const { return timer_.running ? timer_.divisor : 0; }
  // The border colour held by the VGA attribute controller (register 0x11).
  uint8_t BorderColour() const { return vga_.registers[0x11]; }
  uint8_t AttributeRegister(int index) const { return vga_.registers[index & 0x1F]; }

  // Shows the screen on the host now (the machine does it itself before every wait), and the
  // panels around it.
  void Present();
  ExtraRoom& Extra() { return extra_; }
  RoomSize ExtraRoomSize() const { return host_.ExtraRoomSize(); }

  // Used by the bus and the keyboard.
  void BeforeAccess();
  void AfterAccess() { ++clock_; }
  // Lets time pass until `until` or a key; takes the interrupts that fall due.
  void Idle(PcClock until, bool wakeOnKey);
  PcClock NextInterruptDue() const;
  uint64_t InterruptsTaken() const { return interruptsTaken_; }

 private:
  struct Timer : PortDevice {
    explicit Timer(Machine& m) : machine(m) {}
    void Output(uint16_t port, uint8_t value, PcClock clock) override;
    uint8_t Input(uint16_t port, PcClock clock) override;
    Machine& machine;
    bool running = false;
    bool expectHigh = false;
    uint8_t lowByte = 0;
    uint32_t divisor = 65536;
    PcClock nextDue = kForever;
  };
  struct InterruptController : PortDevice {
    void Output(uint16_t port, uint8_t value, PcClock clock) override;
    uint8_t Input(uint16_t port, PcClock clock) override;
    bool inService = false;
    bool pending = false;
  };
  struct Vga : PortDevice {
    void Output(uint16_t port, uint8_t value, PcClock clock) override;
    uint8_t Input(uint16_t port, PcClock clock) override;
    std::array<uint8_t, 32> registers{};
    bool dataNext = false;  // the attribute controller's index/data flip-flop
    uint8_t index = 0;
    bool blanking = false;
  };
  struct OplPorts : PortDevice {
    explicit OplPorts(Host& h) : host(h) {}
    void Output(uint16_t port, uint8_t value, PcClock clock) override;
    uint8_t Input(uint16_t port, PcClock clock) override;
    Host& host;
    uint8_t index = 0;
    opl2::Timers timers;  // answers the status port on the program's side of the card
  };

  void TakeDueInterrupts();
  void RaiseTimerInterrupt();

  Host& host_;
  VideoMemory video_;
  ExtraRoom extra_;
  Console console_;
  Keyboard keyboard_;
  PortBus ports_;
  Dos dos_;
  Timer timer_;
  InterruptController pic_;
  Vga vga_;
  OplPorts opl_;
  InterruptHandler timerVector_;
  PcClock clock_ = 0;
  bool interruptsEnabled_ = true;
  bool inInterrupt_ = false;
  uint64_t interruptsTaken_ = 0;
};

}  // namespace fennick::platform
