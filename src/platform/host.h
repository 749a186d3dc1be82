// What the emulated PC needs of the real machine it runs on: a place to show the text screen,
// a source of keys, the passing of time, and a sink for the sound chip's register writes. The
// terminal program and the headless host (tests, renders) implement it; the machine never knows
// which one it has.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/extra_room.h"
#include "platform/keys.h"
#include "platform/video_memory.h"

namespace fennick::platform {

// Emulated time in PC clocks: periods of the timer's 1 193 180 Hz input. A chip sample lasts 24.
using PcClock = uint64_t;
constexpr PcClock kForever = std::numeric_limits<PcClock>::max();
constexpr uint32_t kPcClockHz = 1193180;
constexpr int kPcClocksPerChipSample = 24;

struct ScreenCursor {
  int row = 0;     // 0-based; row 25 (just below the screen) or more means hidden
  int column = 0;  // 0-based
  bool Visible() const { return row >= 0 && row < VideoMemory::kRows; }
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the screen as it is now. Called before the machine waits, so what the program drew
  // is on screen while it waits for a key or a frame.
  virtual void Present(const VideoMemory& video, ScreenCursor cursor, uint8_t borderColour) = 0;
  virtual void Bell() = 0;

  // A key, if one can be read at emulated time `now` without waiting.
  virtual std::optional<KeyEvent> PollKey(PcClock now) = 0;

  // Lets time pass from `now` until `until` (kForever: no deadline) or, when `wakeOnKey`, until
  // a key can be read. Returns the emulated time at the end of the wait: on a real-time host the
  // time its clock has reached (which may lie beyond `until`); on the headless host the deadline
  // or the time of the next scripted key. While the program waits for a key nothing else
  // happens unless it says otherwise (SetTimerWorksDuringKeyWaits), so a real-time host may sleep
  // through `until` then: the machine takes the timer interrupts that fell due meanwhile, merged,
  // when the wait ends.
  virtual PcClock WaitUntil(PcClock now, PcClock until, bool wakeOnKey) = 0;
  // While on, the timer interrupt does work of its own (live play runs the song from it): a wait
  // for a key ends at `until` too, so every interrupt is taken on time. The headless host always
  // keeps `until`.
  virtual void SetTimerWorksDuringKeyWaits(bool /*on*/) {}
  // True when emulated time follows a real clock (the terminal): then the machine lets time
  // pass while the disk works. The headless host's time stands still meanwhile.
  virtual bool RealTime() const { return false; }

  // The sound chip's data port was written: register `reg` gets `value`, the data output made in
  // PC clock `clock` (it reaches the chip at master clock 3 * clock).
  virtual void OplWrite(PcClock clock, uint8_t reg, uint8_t value) = 0;

  // What the program says of the song it holds, for the window title of a host that has one:
  // the file's name and a mark while there are unsaved changes ("song.fnk *"), or "" for none.
  // UTF-8. The host adds its own name and the edit mode; a host without a title ignores it.
  virtual void SetDocumentTitle(std::string_view /*document*/) {}

  // Which key plays which of the program's notes now: keysByNote[i] is the character code that
  // plays note i + 1 (C-1 first), 0 where no key does (beyond the octave window). Told at
  // start-up and whenever it changes, for a host that plays notes from another source (a MIDI
  // keyboard) by sending their keys; any other host ignores it.
  virtual void SetNoteKeys(std::span<const uint8_t> /*keysByNote*/) {}

  // The next thing the host has to tell the user on the message line (the sound was lost, the
  // sound is back), once each and in order; nothing when there is none. UTF-8.
  virtual std::optional<std::string> TakeNotice() { return std::nullopt; }

  // The room the host has around the screen now (none: nothing beside or below it), and the
  // panels to show there, given after every Present.
  virtual RoomSize ExtraRoomSize() const { return {}; }
  virtual void PresentExtra(const ExtraRoom& /*room*/) {}
};

}  // namespace fennick::platform

namespace fennick::platform {

// Thrown by a host out of a wait when the user's system asks the program to end (SIGTERM,
// SIGHUP, SIGINT on the terminal): the program unwinds to its entry and shuts down in order.
struct ShutdownRequested {};

}  // namespace fennick::platform
