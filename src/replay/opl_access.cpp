// OPL2 register access through the card's index and data ports. The port reads after each
// output are the card's required delays: they take time on the bus, and that time is what keeps
// a key-off and the following key-on on different chip samples.
#include "replay/opl_access.h"

#include "platform/ports.h"
#include "replay/replay_context.h"

namespace fennick::replay {

using namespace platform::port;

namespace {

void PortSequence(ReplayContext& t, uint8_t reg, uint8_t value) {
  auto& ports = t.Ports();
  ports.Out(kOplIndex, reg);
  for (int i = 0; i < 6; ++i) ports.In(kOplIndex);
  ports.Out(kOplData, value);
  for (int i = 0; i < 35; ++i) ports.In(kOplData);
}

}  // namespace

void OplWrite(ReplayContext& t, uint8_t reg, uint8_t value) {
  if (reg >= t.replay.OplShadow.size()) return;
  ForegroundSection guard(t);
  if (t.replay.OplShadow[reg] == value) return;
  t.replay.OplShadow[reg] = value;
  if (!t.replay.ShadowOnly) PortSequence(t, reg, value);
}

void OplWriteForced(ReplayContext& t, uint8_t reg, uint8_t value) {
  if (reg >= t.replay.OplShadow.size()) return;
  ForegroundSection guard(t);
  t.replay.OplShadow[reg] = value;
  if (!t.replay.ShadowOnly) PortSequence(t, reg, value);
}

ForegroundSection::ForegroundSection(ReplayContext& t)
    : t_(t), off_(t.replay.Progress.live && t.machine.InterruptsEnabled() && !t.machine.InInterrupt()) {
  if (off_) t_.machine.DisableInterrupts();
}

ForegroundSection::~ForegroundSection() {
  if (off_) t_.machine.EnableInterrupts();
}

void ResetCardAndDefaults(ReplayContext& t) {
  for (int reg = 0x01; reg <= 0xF5; ++reg) OplWriteForced(t, static_cast<uint8_t>(reg), 0x00);
  OplWriteForced(t, 0x01, 0x20);
  OplWriteForced(t, 0x08, 0x40);
  OplWriteForced(t, 0xBD, 0xC0);
  for (int n = 1; n <= song::kInstrumentCount; ++n) {
    t.song.InstrumentNumber(n) = song::DefaultInstrument;
    t.song.NameNumber(n) = song::InstrumentName{};
  }
  for (int c = 0; c < song::kChannels; ++c) {
    t.replay.ChannelInstrument[c] = 0;
    t.replay.CarrierLevel[c] = 0;
    t.replay.ModulatorLevel[c] = 0;
    t.replay.ChannelEnabled[c] = 1;
  }
  t.replay.Speed = 7;
}

}  // namespace fennick::replay
