// The sequencer: rows, ticks and the order walk, one frame at a time.
#include "replay/sequencer.h"

#include <array>

#include "replay/effects.h"
#include "replay/frame_clock.h"
#include "replay/opl_access.h"
#include "replay/playback_state.h"
#include "replay/note_spectrum.h"
#include "replay/voice.h"
#include "replay/replay_context.h"

namespace fennick::replay {

namespace {

constexpr uint16_t kPositions = 256;
// How far a chase walks before it gives up: four times every row of a full order list.
constexpr uint64_t kChaseRows = 4ull * kPositions * song::kRows;
using Stage = PlaybackProgress::Stage;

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

// Live play hears what was written into the song since the pattern started: the row is taken
// again as it starts, and then keeps what it started with.
void RefreshPlayedRow(ReplayContext& t, int pattern, int row) {
  if (!t.song.Patterns.Holds(pattern)) return;
  for (int k = 0; k < song::kChannels; ++k) t.replay.PlayedPattern.At(row, k) = t.song.Patterns[pattern].At(row, k);
}

template <class Each>
void ForEnabledChannels(ReplayContext& t, Each each) {
  for (int k = 0; k < song::kChannels; ++k) {
    if (t.replay.ChannelEnabled[static_cast<size_t>(k)] == 1) each(k);
  }
}

void Begin(ReplayContext& t) {
  ResetEffectMemory(t);
  ResetPlayClock(t);
  SilenceAllVoices(t);
}

// Play Song's next position: false when the listener stops playback before it.
bool StartPosition(ReplayContext& t) {
  auto& p = t.replay.Progress;
  if (p.loopPattern) {
    // A Bxx or Dxx only ends the pass; the pattern starts again at row 0.
    t.replay.StartRow = 0;
    return true;
  }
  if (t.listener && !t.listener->StartPosition(t, p.nextPosition)) return false;
  p.playedPosition = p.nextPosition;
  t.replay.SongPosition = p.playedPosition;
  p.pattern = t.song.OrderList[p.nextPosition];
  if (t.listener) t.listener->PositionStarted(p.playedPosition, p.pattern);
  ++p.nextPosition;
  // The wrap happens only where the position equals SongLength; a position that runs on past
  // the end of the order list comes back to RestartPosition too.
  if (p.nextPosition == t.song.SongLength || p.nextPosition >= kPositions) p.nextPosition = t.song.RestartPosition;
  return true;
}

// The pattern's start; false when a break to row 64 or beyond skips it without playing a row
// (the view and the cursor row stay as they were).
bool StartPattern(ReplayContext& t) {
  auto& r = t.replay;
  auto& p = r.Progress;
  r.JumpFlag = 0;
  LoadPlayedPattern(t, p.pattern);
  if (r.StartRow >= song::kRows) {
    r.StartRow = 0;
    return false;
  }
  if (t.listener) t.listener->PatternStarted(r.PlayedPattern, r.StartRow);
  p.row = r.StartRow;
  r.StartRow = 0;
  r.EndOfPattern = 0;
  r.StopRequested = 0;
  return true;
}

// Tick 0 of the row: every cell's instrument, note and effect.
void StartRow(ReplayContext& t) {
  auto& r = t.replay;
  auto& p = r.Progress;
  const int row = p.row;
  if (p.live) RefreshPlayedRow(t, p.pattern, row);
  ++p.rowsStarted;
  if (t.listener) t.listener->RowStarts(TakePlaybackState(t, r.SongPosition, static_cast<uint16_t>(row)));
  UpdatePlayClock(t);
  if (t.listener) t.listener->RowStarting(t);
  ForEnabledChannels(t, [&](int k) {
    const auto kk = static_cast<size_t>(k);
    r.VolumeSlideRemainder[kk] = 0;
    TriggerCell(t, k, row);
    const song::PatternCell& cell = r.PlayedPattern.At(row, k);
    if (cell.effect != 0 || cell.paramHigh != 0 || cell.paramLow != 0) r.LastEffect[kk] = cell.effect;
    ApplyEffect(t, k, row, 0);
  });
  UpdateSpectrum(t);
  // Read after tick 0, so an Fxx of this row already sets this row's length.
  p.ticks = r.Speed;
  p.tick = 0;
}

void EndRow(ReplayContext& t) {
  auto& r = t.replay;
  auto& p = r.Progress;
  if (t.listener && t.listener->StopAfterRow(t)) r.StopRequested = 1;
  if (t.listener) t.listener->RowPlayed();
  ++p.row;
  // Live play follows a song length changed while it plays: set below the playing position,
  // the song wraps to the restart position at the end of the row; below the next one, it wraps
  // there.
  if (p.live && !p.loopPattern && t.song.SongLength != p.songLength) {
    p.songLength = t.song.SongLength;
    if (p.playedPosition >= p.songLength) {
      r.EndOfPattern = 1;
      r.JumpFlag = 0;
      p.nextPosition = t.song.RestartPosition;
    } else if (p.nextPosition >= p.songLength) {
      p.nextPosition = t.song.RestartPosition;
    }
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
      const auto& bytes = PlayedInstrument(t, instrument);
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
      if (r.ReloadBeforeNote[k] && r.ChannelInstrument[k] != 0) LoadInstrument(t, channel, r.ChannelInstrument[k]);
      PlayNote(t, channel, note);
    }
    r.LastNote[k] = note;
  }
}

void BeginSong(ReplayContext& t, uint16_t position, uint16_t startRow) {
  auto& p = t.replay.Progress;
  t.replay.StartRow = startRow;
  Begin(t);
  const bool live = p.live;
  p = PlaybackProgress{};
  p.live = live;
  p.nextPosition = position;
  p.playedPosition = position;
  p.songLength = t.song.SongLength;
  p.stage = Stage::StartPosition;
}

void BeginPattern(ReplayContext& t, int pattern) {
  auto& p = t.replay.Progress;
  Begin(t);
  const bool live = p.live;
  p = PlaybackProgress{};
  p.live = live;
  p.loopPattern = true;
  p.pattern = static_cast<uint8_t>(pattern);
  p.stage = Stage::StartPosition;
}

bool Playing(const ReplayContext& t) { return t.replay.Progress.stage != Stage::Stopped; }

void RequestStop(ReplayContext& t) { t.replay.StopRequested = 1; }

void EndPlayback(ReplayContext& t) {
  if (!Playing(t)) return;
  t.replay.Progress.stage = Stage::Stopped;
  SilenceAllVoices(t);
}

bool StepFrame(ReplayContext& t) {
  auto& r = t.replay;
  auto& p = r.Progress;
  for (;;) {
    switch (p.stage) {
      case Stage::Stopped:
        return false;
      case Stage::StartPosition:
        if (!StartPosition(t)) {
          EndPlayback(t);
          return false;
        }
        p.stage = Stage::StartPattern;
        break;
      case Stage::StartPattern:
        p.stopped = false;
        p.stage = StartPattern(t) ? Stage::RowStart : Stage::PatternDone;
        break;
      case Stage::RowStart:
        if (p.row >= song::kRows || r.StopRequested || r.EndOfPattern) {
          p.stopped = r.StopRequested != 0;
          p.stage = Stage::PatternDone;
          break;
        }
        if (p.chasing && p.playedPosition == p.chasePosition && p.row == p.chaseRow && !p.loopPattern) {
          p.reached = true;
          return false;
        }
        if (p.chasing && p.rowsStarted >= kChaseRows) return false;
        StartRow(t);
        p.stage = Stage::Ticks;
        break;
      case Stage::Ticks:
        if (p.tick < p.ticks) {
          ++p.tick;
          const int row = p.row;
          const int tick = p.tick;
          ForEnabledChannels(t, [&](int k) { ApplyEffect(t, k, row, tick); });
          UpdateSpectrum(t);
          return true;
        }
        p.stage = Stage::RowEnd;
        break;
      case Stage::RowEnd:
        EndRow(t);
        p.stage = Stage::RowStart;
        break;
      case Stage::PatternDone:
        if (!p.loopPattern && r.JumpFlag) p.nextPosition = r.JumpTarget;
        if (p.stopped) {
          EndPlayback(t);
          return false;
        }
        p.stage = Stage::StartPosition;
        break;
    }
  }
}

namespace {

// The registers a channel's sound lives in, in the order an instrument load writes them, then
// its pitch.
std::array<uint8_t, 13> ChannelRegisters(int channel) {
  const uint8_t s = OperatorSlot[static_cast<size_t>(channel)];
  const auto c = static_cast<uint8_t>(channel);
  return {static_cast<uint8_t>(0xC0 + c), static_cast<uint8_t>(0x20 + s), static_cast<uint8_t>(0x23 + s),
          static_cast<uint8_t>(0x60 + s), static_cast<uint8_t>(0x63 + s), static_cast<uint8_t>(0x80 + s),
          static_cast<uint8_t>(0x83 + s), static_cast<uint8_t>(0xE0 + s), static_cast<uint8_t>(0xE3 + s),
          static_cast<uint8_t>(0x40 + s), static_cast<uint8_t>(0x43 + s), static_cast<uint8_t>(0xA0 + c),
          static_cast<uint8_t>(0xB0 + c)};
}

// The speed, voices and effect memory of `state`, and its registers written to the card with every
// key-on bit cleared.
void StartFromState(ReplayContext& t, const PlaybackState& state) {
  auto& r = t.replay;
  r.Speed = state.speed;
  r.ChannelInstrument = state.channelInstrument;
  r.ModulatorLevel = state.modulatorLevel;
  r.CarrierLevel = state.carrierLevel;
  r.LastEffect = state.lastEffect;
  r.LastNote = state.lastNote;
  r.PortamentoTarget = state.portamentoTarget;
  r.PortamentoUp = state.portamentoUp;
  for (int channel = 0; channel < song::kChannels; ++channel) {
    for (uint8_t reg : ChannelRegisters(channel)) {
      const bool keyRegister = reg >= 0xB0;
      OplWrite(t, reg, keyRegister ? static_cast<uint8_t>(state.registers[reg] & 0x1F) : state.registers[reg]);
    }
  }
}

}  // namespace

void BeginSongChased(ReplayContext& t, uint16_t position, uint16_t startRow) {
  BeginSong(t, position, startRow);
  if (position == 0 && startRow == 0) return;
  auto& r = t.replay;
  const ReplayState before = r;
  PlaybackListener* listener = t.listener;
  t.listener = nullptr;
  r.ShadowOnly = true;
  BeginSong(t, 0, 0);
  r.Progress.chasing = true;
  r.Progress.chasePosition = position;
  r.Progress.chaseRow = startRow;
  while (StepFrame(t)) {
  }
  r.ShadowOnly = false;
  t.listener = listener;
  if (!r.Progress.reached) {
    // The song never gets there: it starts as it would without the chase.
    r = before;
    return;
  }
  // The state the song has there, as a value; the rest is what it was before the walk, but for
  // where the walk stands. The card gets each channel's instruments, levels and pitch, with no
  // note started: only the notes of the row itself and after it sound.
  const PlaybackState there = TakePlaybackState(t, position, startRow);
  const PlaybackProgress progress = r.Progress;
  const song::Pattern played = r.PlayedPattern;
  r = before;
  r.Progress = progress;
  r.Progress.chasing = false;
  r.Progress.reached = false;
  r.PlayedPattern = played;
  r.SongPosition = there.position;
  // As at any row start inside a pattern.
  r.StartRow = 0;
  r.EndOfPattern = 0;
  r.JumpFlag = 0;
  r.StopRequested = 0;
  StartFromState(t, there);
  if (t.listener) {
    t.listener->PositionStarted(r.Progress.playedPosition, r.Progress.pattern);
    t.listener->PatternStarted(r.PlayedPattern, r.Progress.row);
  }
}

uint16_t PlaySong(ReplayContext& t, uint16_t position, uint16_t startRow, bool chase) {
  if (chase) {
    BeginSongChased(t, position, startRow);
  } else {
    BeginSong(t, position, startRow);
  }
  while (StepFrame(t)) WaitFrame(t);
  return t.replay.Progress.playedPosition;
}

void PlayPatternRepeatedly(ReplayContext& t, int pattern) {
  BeginPattern(t, pattern);
  while (StepFrame(t)) WaitFrame(t);
}

}  // namespace fennick::replay
