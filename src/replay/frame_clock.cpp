// Frame clock, play clock and border colour through the PC's timer, interrupt controller and
// VGA attribute controller ports.
#include "replay/frame_clock.h"

#include <algorithm>

#include "platform/ports.h"
#include "replay/replay_context.h"
#include "replay/sequencer.h"
#include "song/song.h"

namespace fennick::replay {

using namespace platform::port;

namespace {

void WriteTwoDigits(ReplayContext& t, int column, uint8_t value) {
  // Row 5, character bytes only: a value below 10 gets a leading 0; from 100 on the first two
  // digits of the number stand.
  char text[4] = {'0', '0', 0, 0};
  if (value >= 100) {
    text[0] = static_cast<char>('0' + value / 100);
    text[1] = static_cast<char>('0' + (value / 10) % 10);
  } else {
    text[0] = static_cast<char>('0' + value / 10);
    text[1] = static_cast<char>('0' + value % 10);
  }
  t.Video().PutCharacter(4, column - 1, static_cast<uint8_t>(text[0]));
  t.Video().PutCharacter(4, column, static_cast<uint8_t>(text[1]));
}
}  // namespace

void StartFrameTimer(ReplayContext& t, uint16_t rate) {
  rate = song::UsableFrameRate(rate);
  t.machine.DisableInterrupts();
  auto divisor = static_cast<uint16_t>(1193180u / rate);
  t.Ports().Out(kTimerMode, 0x36);
  t.Ports().Out(kTimerData0, static_cast<uint8_t>(divisor & 0xFF));
  t.Ports().Out(kTimerData0, static_cast<uint8_t>(divisor >> 8));
  t.machine.EnableInterrupts();
}

void RestoreTimer(ReplayContext& t) {
  t.machine.DisableInterrupts();
  t.Ports().Out(kTimerMode, 0x36);
  t.Ports().Out(kTimerData0, 0x00);
  t.Ports().Out(kTimerData0, 0x00);
  t.machine.EnableInterrupts();
}

void InstallFrameInterrupt(ReplayContext& t) {
  t.replay.SavedTimerVector = t.machine.GetTimerVector();
  t.machine.SetTimerVector([&t] { FrameInterrupt(t); });
}

void RestoreTimerVector(ReplayContext& t) {
  if (t.replay.SavedTimerVector) t.machine.SetTimerVector(t.replay.SavedTimerVector);
}

void FrameInterrupt(ReplayContext& t) {
  t.replay.FrameFlag = 1;
  t.Ports().Out(kPicCommand, 0x20);
  // Live play: the frame's work runs here, after the acknowledgement, so its writes fall in the
  // clocks a modal command's loop gives them once its wait for the frame ends.
  if (t.replay.Progress.live && Playing(t)) {
    t.replay.FrameFlag = 0;
    ++t.replay.ClockFrames;
    StepFrame(t);
  }
}

void WaitFrame(ReplayContext& t) {
  // A flag, not a counter: ticks that came while it was set are merged. Waiting blocks until
  // the interrupt instead of spinning.
  while (t.replay.FrameFlag == 0) t.machine.WaitForInterrupt();
  t.replay.FrameFlag = 0;
  ++t.replay.ClockFrames;
}

void ResetPlayClock(ReplayContext& t) {
  t.replay.ClockFrames = t.song.FrameRate;
  t.replay.ClockSeconds = 255;
  t.replay.ClockMinutes = 0;
}

void UpdatePlayClock(ReplayContext& t) {
  if (t.replay.ClockFrames < t.song.FrameRate) return;
  t.replay.ClockFrames -= t.song.FrameRate;
  ++t.replay.ClockSeconds;
  if (t.replay.ClockSeconds == 60) {
    t.replay.ClockSeconds = 0;
    ++t.replay.ClockMinutes;
  }
  if (t.listener) t.listener->ClockChanged();
}

void DrawPlayClock(ReplayContext& t) {
  WriteTwoDigits(t, 73, t.replay.ClockMinutes);
  WriteTwoDigits(t, 76, t.replay.ClockSeconds);
}

void WriteAttributeRegister(ReplayContext& t, uint8_t index, uint8_t value) {
  // Wait for the start of a blanking interval; the reads also reset the attribute controller's
  // flip-flop to "index".
  while (t.Ports().In(kVgaInputStatus) & 1) {
  }
  while (!(t.Ports().In(kVgaInputStatus) & 1)) {
  }
  t.Ports().Out(kVgaAttribute, index);
  t.Ports().Out(kVgaAttribute, value);
  t.Ports().Out(kVgaAttribute, 0x20);
}

}  // namespace fennick::replay
