// Voice control: instruments, notes, levels and pitch slides on the nine melodic channels.
#include "replay/voice.h"

#include <algorithm>

#include "replay/opl_access.h"
#include "replay/replay_context.h"

namespace fennick::replay {

namespace {
uint8_t Slot(int channel) { return OperatorSlot[static_cast<size_t>(channel)]; }
uint8_t Reg(int base, int offset) { return static_cast<uint8_t>(base + offset); }
uint8_t Shadow(const ReplayContext& t, int reg) { return t.replay.OplShadow[static_cast<size_t>(reg)]; }

uint16_t CurrentWord(const ReplayContext& t, int channel) {
  return static_cast<uint16_t>(Shadow(t, 0xB0 + channel) * 256 + Shadow(t, 0xA0 + channel));
}

uint16_t ComposeWord(uint16_t keyFrom, int block, int fnumber) {
  return static_cast<uint16_t>((keyFrom & 0x2000) | (block << 10) | fnumber);
}

void WritePitch(ReplayContext& t, int channel, uint16_t word) {
  OplWrite(t, Reg(0xA0, channel), static_cast<uint8_t>(word & 0xFF));
  OplWrite(t, Reg(0xB0, channel), static_cast<uint8_t>(word >> 8));
}
}  // namespace

uint8_t ScaleLevel(const ReplayContext& t, uint8_t level) {
  auto headroom = static_cast<uint8_t>(63 - level);
  auto product = static_cast<uint16_t>(headroom * t.replay.MasterVolume);
  return static_cast<uint8_t>(63 - (product >> 6));
}

void SetVoiceLevels(ReplayContext& t, int channel, uint8_t modulator, uint8_t carrier) {
  const int slot = Slot(channel);
  auto& r = t.replay;
  r.ModulatorLevel[static_cast<size_t>(channel)] = modulator & 0x3F;
  // The key-scale-level bits are those in the registers, not the instrument's.
  OplWrite(t, Reg(0x40, slot),
           static_cast<uint8_t>((Shadow(t, 0x40 + slot) & 0xC0) | ScaleLevel(t, modulator & 0x3F)));
  r.CarrierLevel[static_cast<size_t>(channel)] = carrier & 0x3F;
  OplWrite(t, Reg(0x43, slot),
           static_cast<uint8_t>((Shadow(t, 0x43 + slot) & 0xC0) | ScaleLevel(t, carrier & 0x3F)));
}

void LoadInstrument(ReplayContext& t, const song::Instrument& b, int channel, int number) {
  using B = song::Instrument;
  const int slot = Slot(channel);
  auto& r = t.replay;
  r.ChannelInstrument[static_cast<size_t>(channel)] = static_cast<uint8_t>(number);
  r.ReloadBeforeNote[static_cast<size_t>(channel)] = 0;
  OplWrite(t, Reg(0xB0, channel), 0x00);  // key off: loading always cuts the channel's note
  OplWrite(t, Reg(0xC0, channel), b[B::FeedbackConnection]);
  OplWrite(t, Reg(0x20, slot), b[B::ModCharacteristic]);
  OplWrite(t, Reg(0x23, slot), b[B::CarCharacteristic]);
  OplWrite(t, Reg(0x60, slot), b[B::ModAttackDecay]);
  OplWrite(t, Reg(0x63, slot), b[B::CarAttackDecay]);
  OplWrite(t, Reg(0x80, slot), b[B::ModSustainRelease]);
  OplWrite(t, Reg(0x83, slot), b[B::CarSustainRelease]);
  OplWrite(t, Reg(0xE0, slot), b[B::ModWaveSelect]);
  OplWrite(t, Reg(0xE3, slot), b[B::CarWaveSelect]);
  const uint8_t mod = b[B::ModScaleLevel];
  const uint8_t car = b[B::CarScaleLevel];
  r.ModulatorLevel[static_cast<size_t>(channel)] = mod & 0x3F;
  OplWrite(t, Reg(0x40, slot), static_cast<uint8_t>((mod & 0xC0) | ScaleLevel(t, mod & 0x3F)));
  r.CarrierLevel[static_cast<size_t>(channel)] = car & 0x3F;
  OplWrite(t, Reg(0x43, slot), static_cast<uint8_t>((car & 0xC0) | ScaleLevel(t, car & 0x3F)));
}

void LoadInstrument(ReplayContext& t, int channel, int number) {
  LoadInstrument(t, PlayedInstrument(t, number), channel, number);
}

const song::Instrument& PlayedInstrument(const ReplayContext& t, int number) {
  if (number != 0 && number == t.replay.WorkingNumber) return t.replay.WorkingCopy;
  return t.song.InstrumentNumber(number);
}

void SetWorkingInstrument(ReplayContext& t, int number, const song::Instrument& bytes) {
  auto& r = t.replay;
  const bool changed = number != r.WorkingNumber || !(bytes == r.WorkingCopy);
  r.WorkingNumber = static_cast<uint8_t>(number);
  r.WorkingCopy = bytes;
  if (!changed || number == 0) return;
  for (size_t k = 0; k < r.ChannelInstrument.size(); ++k) {
    if (r.ChannelInstrument[k] == number) r.ReloadBeforeNote[k] = 1;
  }
}

void PreviewOnSongChannel(ReplayContext& t, int channel, const song::Instrument& bytes, int note) {
  const auto k = static_cast<size_t>(channel);
  auto& r = t.replay;
  ForegroundSection whole(t);
  const uint8_t songInstrument = r.ChannelInstrument[k];
  const uint8_t modulator = r.ModulatorLevel[k];
  const uint8_t carrier = r.CarrierLevel[k];
  LoadInstrument(t, bytes, channel, songInstrument);
  // The song's levels stay what its volume effects work from.
  r.ModulatorLevel[k] = modulator;
  r.CarrierLevel[k] = carrier;
  r.ReloadBeforeNote[k] = 1;
  KeyOnNote(t, channel, note);
}

void ReleaseNote(ReplayContext& t, int channel) {
  const uint8_t b0 = Shadow(t, 0xB0 + channel);
  if (b0 & 0x20) OplWriteForced(t, Reg(0xB0, channel), static_cast<uint8_t>(b0 & 0xDF));
}

void KeyOnNote(ReplayContext& t, int channel, int note) {
  // A sounding note gets its key-off and then the key-on, both forced, so the chip restarts both
  // envelopes; the port delays between them put them on different chip samples.
  ReleaseNote(t, channel);
  const uint16_t w = NoteTable[static_cast<size_t>(note)];
  OplWrite(t, Reg(0xA0, channel), static_cast<uint8_t>(w & 0xFF));
  OplWriteForced(t, Reg(0xB0, channel), static_cast<uint8_t>(w >> 8));
}

void PlayNote(ReplayContext& t, int channel, int note) {
  auto& r = t.replay;
  const int number = r.ChannelInstrument[static_cast<size_t>(channel)];
  // The stored levels of the loaded instrument, not the current ones. A channel with no
  // instrument since it was silenced has nothing to read: its bar gets the lowest level.
  uint8_t hit = 1;
  if (number >= 1 && number <= song::kInstrumentCount) {
    const auto& instrument = PlayedInstrument(t, number);
    const int sum = (instrument[song::Instrument::ModScaleLevel] & 0x3F) +
                    (instrument[song::Instrument::CarScaleLevel] & 0x3F);
    hit = static_cast<uint8_t>(64 - sum / 2);
  }
  r.NoteHit[static_cast<size_t>(note)] = hit;
  KeyOnNote(t, channel, note);
}

void SetFrequency(ReplayContext& t, int channel, uint16_t w) {
  // The channel keeps its key-on state; the key-on bit inside w is ignored.
  OplWrite(t, Reg(0xA0, channel), static_cast<uint8_t>(w & 0xFF));
  OplWrite(t, Reg(0xB0, channel),
           static_cast<uint8_t>((Shadow(t, 0xB0 + channel) & 0x20) | ((w >> 8) & 0x1F)));
}

uint16_t SlideUp(ReplayContext& t, int channel, uint8_t amount) {
  const uint16_t w = CurrentWord(t, channel);
  const int block = FrequencyBlock(w);
  const int f = FrequencyNumber(w) + amount;
  uint16_t next;
  if (f < 647) {
    next = ComposeWord(w, block, f);
  } else if (block == 7) {
    next = w;
  } else {
    // 647 itself carries, halving into the next block.
    next = ComposeWord(w, block + 1, f / 2);
  }
  WritePitch(t, channel, next);
  return next;
}

uint16_t SlideDown(ReplayContext& t, int channel, uint8_t amount) {
  const uint16_t w = CurrentWord(t, channel);
  const int block = FrequencyBlock(w);
  // An amount above the F-number stops at 0 and then borrows like any small F-number.
  const int f = std::max(0, FrequencyNumber(w) - amount);
  uint16_t next;
  if (f > 343) {
    next = ComposeWord(w, block, f);
  } else if (block == 0) {
    next = w;
  } else {
    // 343 itself borrows, doubling into the block below.
    next = ComposeWord(w, block - 1, f * 2);
  }
  WritePitch(t, channel, next);
  return next;
}

void SilenceVoice(ReplayContext& t, int channel) {
  const int slot = Slot(channel);
  t.replay.ChannelInstrument[static_cast<size_t>(channel)] = 0;
  t.replay.ReloadBeforeNote[static_cast<size_t>(channel)] = 0;
  // Fastest envelopes and the lowest sustain on both operators, a short key-on so the envelopes
  // take them, the modulator fully attenuated, then key-off. The carrier's level stays.
  OplWrite(t, Reg(0x60, slot), 0xFF);
  OplWrite(t, Reg(0x63, slot), 0xFF);
  OplWrite(t, Reg(0x80, slot), 0xFF);
  OplWrite(t, Reg(0x83, slot), 0xFF);
  OplWrite(t, Reg(0xB0, channel), 0x20);
  OplWrite(t, Reg(0x40, slot), static_cast<uint8_t>(Shadow(t, 0x40 + slot) | 0x3F));
  OplWrite(t, Reg(0xB0, channel), 0x00);
}

void SilenceAllVoices(ReplayContext& t) {
  for (int channel = 0; channel < song::kChannels; ++channel) SilenceVoice(t, channel);
}

}  // namespace fennick::replay
