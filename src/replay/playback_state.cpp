// Taking the playback state from the replay's own.
#include "replay/playback_state.h"

#include "replay/replay_context.h"

namespace fennick::replay {

PlaybackState TakePlaybackState(const ReplayContext& t, uint16_t position, uint16_t row, uint16_t tick) {
  const ReplayState& r = t.replay;
  PlaybackState s;
  s.position = position;
  s.row = row;
  s.tick = tick;
  // Before tick 0 the row has decided nothing: the flags still hold what the previous pattern
  // left, already acted on, and the remainders are about to be dropped.
  if (tick > 0) {
    s.endsPattern = r.EndOfPattern != 0;
    s.jumpTarget = r.JumpFlag ? r.JumpTarget : -1;
    s.breakRow = r.StartRow;
    s.volumeSlideRemainder = r.VolumeSlideRemainder;
  }
  s.speed = r.Speed;
  s.channelEnabled = r.ChannelEnabled;
  s.channelInstrument = r.ChannelInstrument;
  s.modulatorLevel = r.ModulatorLevel;
  s.carrierLevel = r.CarrierLevel;
  s.masterVolume = r.MasterVolume;
  s.lastEffect = r.LastEffect;
  s.lastNote = r.LastNote;
  s.portamentoTarget = r.PortamentoTarget;
  s.portamentoUp = r.PortamentoUp;
  s.registers = r.OplShadow;
  s.framePending = r.FrameFlag != 0;
  const platform::PcClock due = t.machine.NextInterruptDue();
  s.clocksToNextFrame = due == platform::kForever ? -1 : static_cast<int64_t>(due) - static_cast<int64_t>(t.machine.Clock());
  return s;
}

}  // namespace fennick::replay
