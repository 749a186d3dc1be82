// The frame clock: the PC timer programmed to interrupt FrameRate times a second, the interrupt
// that only sets FrameFlag, the wait for it, the play clock, and the border colour.
#pragma once

#include <cstdint>

namespace fennick {
struct Tracker;
}

namespace fennick::replay {

constexpr uint16_t kLowestFrameRate = 19;  // the slowest rate whose divisor fits 16 bits

// The rate the timer can run at: rates below 19 are raised to 19.
uint16_t UsableFrameRate(uint16_t rate);
void StartFrameTimer(Tracker& t, uint16_t rate);
void RestoreTimer(Tracker& t);
// Saves the timer vector and installs FrameInterrupt; RestoreTimerVector puts the saved one back.
void InstallFrameInterrupt(Tracker& t);
void RestoreTimerVector(Tracker& t);
void FrameInterrupt(Tracker& t);
void WaitFrame(Tracker& t);
void ResetPlayClock(Tracker& t);
void UpdatePlayClock(Tracker& t);
void DrawPlayClock(Tracker& t);
void WriteAttributeRegister(Tracker& t, uint8_t index, uint8_t value);

}  // namespace fennick::replay
