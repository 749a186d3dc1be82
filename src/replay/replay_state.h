// The replay engine's state: the register shadow, the voices, the sequencer and the frame clock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace fennick::replay {

struct ReplayState {
  // Register access.
  std::array<uint8_t, 0xF6> OplShadow{};
  // Voices.
  std::array<uint8_t, 9> ChannelInstrument{};
  std::array<uint8_t, 9> ModulatorLevel{};
  std::array<uint8_t, 9> CarrierLevel{};
  uint8_t MasterVolume = 64;
  // Sequencer.
  uint8_t Speed = 7;
  std::array<uint8_t, 9> ChannelEnabled{1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<uint8_t, 9> LastEffect{};
  std::array<uint16_t, 9> LastNote{};
  std::array<uint16_t, 9> PortamentoTarget{};
  std::array<uint8_t, 9> PortamentoUp{};
  uint16_t StartRow = 0;
  uint8_t JumpFlag = 0;
  uint16_t JumpTarget = 0;
  // Note spectrum, indexed by note 1..36 (entry 0 unused).
  std::array<uint8_t, 37> NoteHit{};
  std::array<uint8_t, 37> BarLevel{};
  // Frame clock.
  volatile uint8_t FrameFlag = 0;
  uint8_t ClockFrames = 0;
  uint8_t ClockSeconds = 0;
  uint8_t ClockMinutes = 0;
  platform::InterruptHandler SavedTimerVector;
};

}  // namespace fennick::replay
