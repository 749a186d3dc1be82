// Effects, one tick of one channel at a time. No effect remembers a parameter: a zero
// parameter means zero.
#include "replay/effects.h"

#include <algorithm>

#include "replay/voice.h"
#include "replay/replay_context.h"

namespace fennick::replay {

namespace {

void Arpeggio(ReplayContext& t, int channel, int tick, int x, int y) {
  // Ticks 1, 2, 3, 4, ... give base + x, base + y, base, base + x, ...; tick 0 leaves the note
  // that the row just started. With no note yet the base is 0, frequency word 0.
  const int base = t.replay.LastNote[static_cast<size_t>(channel)];
  const int step = tick % 3;
  int note = base + (step == 1 ? x : step == 2 ? y : 0);
  note = std::min(note, song::kNoteCount);
  SetFrequency(t, channel, NoteTable[static_cast<size_t>(note)]);
}

void Portamento(ReplayContext& t, int channel, uint8_t p) {
  const auto k = static_cast<size_t>(channel);
  const uint16_t target = t.replay.PortamentoTarget[k];
  const int targetBlock = FrequencyBlock(target);
  const int targetF = FrequencyNumber(target);
  // Each tick slides first; once past the target it writes the target back.
  if (t.replay.PortamentoUp[k] == 1) {
    const uint16_t w = SlideUp(t, channel, p);
    if (FrequencyBlock(w) > targetBlock || (FrequencyBlock(w) == targetBlock && FrequencyNumber(w) > targetF)) {
      SetFrequency(t, channel, target);
    }
  } else {
    const uint16_t w = SlideDown(t, channel, p);
    if (FrequencyBlock(w) < targetBlock || (FrequencyBlock(w) == targetBlock && FrequencyNumber(w) < targetF)) {
      SetFrequency(t, channel, target);
    }
  }
}

void VolumeSlide(ReplayContext& t, int channel, int x, int y) {
  // Quarter steps of the level per tick; the signed remainder carries from tick to tick and is
  // dropped at the start of each row. x makes the sound louder, y quieter.
  const auto k = static_cast<size_t>(channel);
  auto& r = t.replay;
  int16_t& remainder = r.VolumeSlideRemainder[k];
  remainder = static_cast<int16_t>(remainder + y - x);
  const int q = remainder / 4;
  int carrier = r.CarrierLevel[k] + q;
  int modulator = r.ModulatorLevel[k] + q;
  remainder = static_cast<int16_t>(remainder - 4 * q);
  modulator = std::clamp(modulator, 0, 63);
  carrier = std::clamp(carrier, 0, 63);
  SetVoiceLevels(t, channel, static_cast<uint8_t>(modulator), static_cast<uint8_t>(carrier));
}

}  // namespace

void ApplyEffect(ReplayContext& t, int channel, int row, int tick) {
  const song::PatternCell& cell = t.replay.PlayedPattern.At(row, channel);
  const int x = cell.paramHigh;
  const int y = cell.paramLow;
  const auto p = static_cast<uint8_t>(x * 16 + y);
  auto& r = t.replay;
  switch (cell.effect) {
    case effect::kArpeggio:
      if (tick > 0 && p != 0) Arpeggio(t, channel, tick, x, y);
      break;
    case effect::kSlideUp:
      SlideUp(t, channel, p);
      break;
    case effect::kSlideDown:
      SlideDown(t, channel, p);
      break;
    case effect::kPortamento:
      Portamento(t, channel, p);
      break;
    case effect::kVolumeSlide5:
    case effect::kVolumeSlide6:
    case effect::kVolumeSlide:
      VolumeSlide(t, channel, x, y);
      break;
    case effect::kRelease:
      ReleaseNote(t, channel);
      break;
    case effect::kPositionJump:
      r.EndOfPattern = 1;
      r.JumpFlag = 1;
      r.JumpTarget = p;
      break;
    case effect::kSetVolume: {
      const auto level = static_cast<uint8_t>(63 - std::min<int>(p, 63));
      SetVoiceLevels(t, channel, level, level);
      break;
    }
    case effect::kPatternBreak:
      r.StartRow = p;
      r.EndOfPattern = 1;
      break;
    case effect::kSetSpeed:
      if (p >= 1 && p <= 31) r.Speed = p;
      break;
    default:
      break;
  }
}

}  // namespace fennick::replay
