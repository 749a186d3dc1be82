// The sequencer: rows, ticks and the order walk.
#include "replay/sequencer.h"

#include "platform/keys.h"
#include "replay/effects.h"
#include "replay/frame_clock.h"
#include "replay/note_spectrum.h"
#include "replay/playback_state.h"
#include "replay/voice.h"
#include "replay/replay_context.h"

namespace fennick::replay {

namespace {

constexpr uint16_t kPositions = 256;

bool IsVolumeEffect(uint8_t e) {
  return e == effect::kVolumeSlide5 || e == effect::kVolumeSlide6 || e == effect::kVolumeSlide ||
         e == effect::kSetVolume;
}

void LoadPlayedPattern(ReplayContext& t, int pattern) {
  // An order entry naming a pattern the store does not hold plays as an empty pattern; nothing is
  // allocated while playing.
  if (t.song.Patterns.Holds(pattern)) {
    t.replay.PlayedPattern = t.song.Patterns[pattern];
  } else {
    t.replay.PlayedPattern = song::Pattern{};
  }
}

template <class Each>
void ForEnabledChannels(ReplayContext& t, Each each) {
  for (int k = 0; k < song::kChannels; ++k) {
    if (t.replay.ChannelEnabled[static_cast<size_t>(k)] == 1) each(k);
  }
}

}  // namespace

void ResetEffectMemory(ReplayContext& t) { t.replay.LastEffect.fill(255); }

void TriggerCell(ReplayContext& t, int channel, int row) {
  const song::PatternCell& cell = t.replay.PlayedPattern.At(row, channel);
  const auto k = static_cast<size_t>(channel);
  auto& r = t.replay;
  // Values beyond their ranges (only a damaged file holds them) count as none.
  const uint8_t instrument = song::SafeInstrument(cell);
  const uint8_t note = song::SafeNote(cell);
  if (instrument != 0) {
    if (r.ChannelInstrument[k] != instrument) {
      LoadInstrument(t, channel, instrument);
    } else if (IsVolumeEffect(r.LastEffect[k])) {
      // The instrument is loaded, but an earlier volume effect changed its levels.
      const auto& bytes = t.song.InstrumentNumber(instrument);
      SetVoiceLevels(t, channel, bytes[song::Instrument::ModScaleLevel] & 0x3F,
                     bytes[song::Instrument::CarScaleLevel] & 0x3F);
    }
  }
  if (note != 0) {
    if (cell.effect == effect::kPortamento) {
      if (cell.paramHigh != 0 || cell.paramLow != 0) {
        r.PortamentoTarget[k] = NoteTable[note];
        r.PortamentoUp[k] = r.LastNote[k] <= note ? 1 : 0;
      }
    } else {
      PlayNote(t, channel, note);
    }
    r.LastNote[k] = note;
  }
}

void PollPlaybackKeys(ReplayContext& t) {
  if (!t.Keys().KeyWaiting()) return;
  const uint8_t code = t.Keys().ReadKeyCode();
  if (code != 0) {
    t.replay.StopRequested = 1;
    return;
  }
  const uint8_t scan = t.Keys().ReadKeyCode();
  if (scan >= platform::key::kAlt1 && scan <= platform::key::kAlt9) {
    ToggleVoice(t, scan - platform::key::kAlt1);
  } else {
    t.replay.StopRequested = 1;
  }
}

bool PlayPattern(ReplayContext& t, int pattern) {
  auto& r = t.replay;
  r.JumpFlag = 0;
  LoadPlayedPattern(t, pattern);
  if (r.StartRow >= song::kRows) {
    // A break to row 64 or beyond skips this position without playing a row; the view and the
    // cursor row stay as they were.
    r.StartRow = 0;
    return false;
  }
  if (t.view) t.view->PatternStarted(r.PlayedPattern, r.StartRow);
  int row = r.StartRow;
  r.StartRow = 0;
  r.EndOfPattern = 0;
  r.StopRequested = 0;
  while (row < song::kRows && !r.StopRequested && !r.EndOfPattern) {
    if (r.Observer) r.Observer->RowStarts(TakePlaybackState(t, r.SongPosition, static_cast<uint16_t>(row)));
    UpdatePlayClock(t);
    PollPlaybackKeys(t);
    ForEnabledChannels(t, [&](int k) {
      const auto kk = static_cast<size_t>(k);
      r.VolumeSlideRemainder[kk] = 0;
      TriggerCell(t, k, row);
      const song::PatternCell& cell = t.replay.PlayedPattern.At(row, k);
      if (cell.effect != 0 || cell.paramHigh != 0 || cell.paramLow != 0) r.LastEffect[kk] = cell.effect;
      ApplyEffect(t, k, row, 0);
    });
    UpdateSpectrum(t);
    // Read after tick 0, so an Fxx of this row already sets this row's length.
    const int ticks = r.Speed;
    for (int tick = 1; tick <= ticks; ++tick) {
      ForEnabledChannels(t, [&](int k) { ApplyEffect(t, k, row, tick); });
      UpdateSpectrum(t);
      WaitFrame(t);
    }
    if (r.Observer && r.Observer->StopAfterRow(t)) r.StopRequested = 1;
    if (t.view) t.view->RowPlayed();
    ++row;
  }
  return r.StopRequested != 0;
}

uint16_t PlaySong(ReplayContext& t, uint16_t position, uint16_t startRow) {
  auto& r = t.replay;
  r.StartRow = startRow;
  ResetEffectMemory(t);
  ResetPlayClock(t);
  SilenceAllVoices(t);
  uint16_t pos = position;
  uint16_t played = position;
  for (;;) {
    if (r.Observer && !r.Observer->StartPosition(t, pos)) break;
    played = pos;
    r.SongPosition = pos;
    const uint8_t pattern = t.song.OrderList[pos];
    if (t.view) t.view->PositionStarted(pos, pattern);
    ++pos;
    // The wrap happens only where the position equals SongLength; a position that runs on past
    // the end of the order list comes back to RestartPosition too.
    if (pos == t.song.SongLength || pos >= kPositions) pos = t.song.RestartPosition;
    const bool stopped = PlayPattern(t, pattern);
    if (r.JumpFlag) pos = r.JumpTarget;
    if (stopped) break;
  }
  SilenceAllVoices(t);
  return played;
}

void PlayPatternRepeatedly(ReplayContext& t, int pattern) {
  ResetEffectMemory(t);
  ResetPlayClock(t);
  SilenceAllVoices(t);
  bool stopped = false;
  while (!stopped) {
    // A Bxx or Dxx only ends the pass; the pattern starts again at row 0.
    t.replay.StartRow = 0;
    stopped = PlayPattern(t, pattern);
  }
  SilenceAllVoices(t);
}

}  // namespace fennick::replay
