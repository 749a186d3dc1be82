// Test helper: drives a Chip the way the reference scripts do (writes at sample positions with
// the script timing) and keeps what it produced.
#pragma once

#include <cstdint>
#include <vector>

#include "opl2/chip.h"
#include "opl2/script.h"

namespace opl2_test {

class Session {
 public:
  opl2::Chip chip;
  std::vector<int16_t> out;

  // Writes at the current position with the script timing (data strobe at 72n + 4 or + 8).
  void W(uint8_t reg, uint8_t value) {
    chip.Write(opl2::ScriptWriteClock({chip.SamplePosition(), reg, value}), reg, value);
  }
  void Run(size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    chip.Generate(out.data() + at, n);
  }
  // Runs one sample and returns the value computation SamplePosition() - 1 gave slot `slot`.
  int Step(int slot) {
    Run(1);
    return chip.Probe(slot).lastOutput;
  }
  int Level(int slot) const { return chip.Probe(slot).level; }

  // A plain patch on channel 0: modulator silent (TL 63, AR 0), carrier at full level with
  // AR 15 and sustain, FM connection.
  void CarrierOnly(uint8_t mult = 0x01) {
    W(0x20, 0x21); Run(2);
    W(0x40, 0x3F); Run(2);
    W(0x23, static_cast<uint8_t>(0x20 | mult)); Run(2);
    W(0x63, 0xF0); Run(2);
    W(0x83, 0x0F); Run(2);
  }
  void KeyOn(int channel, int fnum, int block) {
    W(static_cast<uint8_t>(0xA0 + channel), static_cast<uint8_t>(fnum & 0xFF)); Run(2);
    W(static_cast<uint8_t>(0xB0 + channel), static_cast<uint8_t>(0x20 | (block << 2) | (fnum >> 8)));
  }
};

}  // namespace opl2_test
