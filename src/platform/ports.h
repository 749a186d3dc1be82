// The PC's I/O ports the program and the machine use.
#pragma once

#include <cstdint>

namespace fennick::platform::port {

constexpr uint16_t kPicCommand = 0x20;       // interrupt controller; 0x20 = end of interrupt
constexpr uint16_t kTimerData0 = 0x40;       // timer channel 0 divisor, low byte then high byte
constexpr uint16_t kTimerMode = 0x43;        // timer mode/command
constexpr uint16_t kOplIndex = 0x388;        // OPL2 register index (write), status (read)
constexpr uint16_t kOplData = 0x389;         // OPL2 register data
constexpr uint16_t kVgaAttribute = 0x3C0;    // VGA attribute controller: index, then data
constexpr uint16_t kVgaAttributeRead = 0x3C1;
constexpr uint16_t kVgaInputStatus = 0x3DA;  // bit 0: blanking; a read resets the flip-flop

}  // namespace fennick::platform::port
