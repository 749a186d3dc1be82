// The replay engine's state: the register shadow, the voices, the sequencer, the spectrum and
// the frame clock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "song/song.h"

namespace fennick::replay {
struct ReplayContext;
struct PlaybackState;
}

namespace fennick::replay {

// Lets a caller that is not the user follow and end Play Song (the render command ends a song
// where it would repeat itself, or after a time limit). The sequencer asks it at two points,
// tells it each row's start, and plays on unchanged when no observer is set.
class PlaybackObserver {
 public:
  virtual ~PlaybackObserver() = default;
  // Play Song is about to start song position `position`; false stops playback before it, as a
  // stop key after the last row would have.
  virtual bool StartPosition(ReplayContext& t, uint16_t position) = 0;
  // A row has been played to its end; true stops playback there.
  virtual bool StopAfterRow(ReplayContext& t) = 0;
  // A row is about to start (replay/playback_state.h), before the keys are polled.
  virtual void RowStarts(const PlaybackState& /*state*/) {}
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
  PlaybackObserver* Observer = nullptr;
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
