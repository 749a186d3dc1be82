// The replay engine's state: the register shadow, the voices, the sequencer, the spectrum and
// the frame clock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "song/song.h"

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// Where the sequencer's frame step stands (replay/sequencer.h): the stage it resumes at, the
// positions, the row and its ticks.
struct PlaybackProgress {
  enum class Stage : uint8_t { Stopped, StartPosition, StartPattern, RowStart, Ticks, RowEnd, PatternDone };
  Stage stage = Stage::Stopped;
  bool loopPattern = false;  // Play Pattern: one pattern over and over, Bxx and Dxx end a pass
  bool live = false;         // run from the timer interrupt while the program goes on
  uint16_t nextPosition = 0;
  uint16_t playedPosition = 0;  // the song position started last
  uint8_t pattern = 0;          // the pattern being played (Play Pattern: the one repeated)
  uint16_t row = 0;             // the row being played
  int tick = 0;                 // the last tick carried out in the row
  int ticks = 0;                // the row's length in ticks (Speed when the row started)
  bool stopped = false;         // the pattern just played ended by a stop
  uint16_t songLength = 0;      // the song length live play last saw
  uint64_t rowsStarted = 0;     // counts every row started, so a screen sees a new one
  // The chase (ChaseSong): the walk stops as it is about to start this row of this position.
  bool chasing = false;
  bool reached = false;
  uint16_t chasePosition = 0;
  uint16_t chaseRow = 0;
};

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
  uint16_t SongPosition = 0;  // the song position Play Song is playing
  uint8_t JumpFlag = 0;
  uint16_t JumpTarget = 0;
  // The pattern being played: the sequencer's own copy, shown through the playback view.
  song::Pattern PlayedPattern{};
  // The running PlayPattern's flags and volume-slide remainders.
  uint8_t EndOfPattern = 0;
  uint8_t StopRequested = 0;
  std::array<int16_t, 9> VolumeSlideRemainder{};
  PlaybackProgress Progress{};
  // While the sequencer chases a row, register writes go to the shadow alone.
  bool ShadowOnly = false;
  // Live play: a channel whose registers hold something other than the song's instrument (a
  // preview borrowed it, or the instrument maker changed that instrument) loads the song's
  // instrument again before its next note.
  std::array<uint8_t, 9> ReloadBeforeNote{};
  // The instrument maker's working copy of instrument WorkingNumber (0: none), which the song
  // plays instead of the song's bytes while the maker is open.
  uint8_t WorkingNumber = 0;
  song::Instrument WorkingCopy{};
  // Spectrum, indexed by note 1..36 (entry 0 unused).
  std::array<uint8_t, 37> NoteHit{};
  std::array<uint8_t, 37> BarLevel{};
  // Frame clock.
  volatile uint8_t FrameFlag = 0;
  // Frames counted toward the next second. Wider than a byte: a song file may carry a rate
  // above 255, and a row's frames may carry the count past 255 at rates a little below.
  uint32_t ClockFrames = 0;
  uint8_t ClockSeconds = 0;
  uint8_t ClockMinutes = 0;
  platform::InterruptHandler SavedTimerVector;
};

}  // namespace fennick::replay
