// The frame clock: the PC timer programmed to interrupt FrameRate times a second, the interrupt
// (it sets FrameFlag, and during live play runs the sequencer's frame step), the wait for it,
// the play clock, and the border colour.
#pragma once

#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// Programs the timer for the rate, taken as song::UsableFrameRate gives it.
void StartFrameTimer(ReplayContext& t, uint16_t rate);
void RestoreTimer(ReplayContext& t);
// Saves the timer vector and installs FrameInterrupt; RestoreTimerVector puts the saved one back.
void InstallFrameInterrupt(ReplayContext& t);
void RestoreTimerVector(ReplayContext& t);
void FrameInterrupt(ReplayContext& t);
void WaitFrame(ReplayContext& t);
void ResetPlayClock(ReplayContext& t);
// Counts a second once its frames have passed and tells the listener.
void UpdatePlayClock(ReplayContext& t);
void DrawPlayClock(ReplayContext& t);
void WriteAttributeRegister(ReplayContext& t, uint8_t index, uint8_t value);

}  // namespace fennick::replay
