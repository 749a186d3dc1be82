// The terminal program's host: the 80 x 25 screen shown in the user's terminal through
// ncursesw, keys read from it and translated to the PC's key codes, time from the audio clock
// and the chip's register writes passed to the audio output.
//
// The tty is read by the host itself in raw mode (no signals from Ctrl-C or Ctrl-Z, no flow
// control from Ctrl-S and Ctrl-Q: they are keys of the program), and curses only draws. While it
// is open, standard error goes to a log file (or nowhere) so that nothing printed by a library
// lands on the screen. SIGTERM, SIGHUP, SIGINT and SIGQUIT become a ShutdownRequested thrown out
// of the next PollKey or WaitUntil, and EndingSignal says which one it was; a crash signal puts the
// terminal back before the program dies. The window title shows the program, its edit mode (the
// border colour) and the document the program names, and is put back on every way out.
// Only one host can hold the terminal at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/audio/audio_output.h"
#include "platform/host.h"

namespace fennick::host {

class TerminalHost : public platform::Host {
 public:
  // `stderrPath`: where standard error goes while the terminal is held ("" = /dev/null).
  explicit TerminalHost(AudioOutput& audio, std::string stderrPath = "");
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes over the terminal (and installs the signal handlers that give it back). False with a
  // one-line reason when there is no usable terminal: a terminal type that cannot move the
  // cursor (TerminalTypeProblem) is refused before anything is sent to it.
  bool Open(std::string& error);
  // Gives the terminal back exactly as it was, then prints the rows of `finalScreen` from the
  // top down to the cursor's row as plain text (the lines the program wrote last).
  void Close(const platform::VideoMemory& finalScreen, platform::ScreenCursor cursor);

  void Present(const platform::VideoMemory& video, platform::ScreenCursor cursor,
               uint8_t borderColour) override;
  void Bell() override;
  std::optional<platform::KeyEvent> PollKey(platform::PcClock now) override;
  platform::PcClock WaitUntil(platform::PcClock now, platform::PcClock until,
                              bool wakeOnKey) override;
  void OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value) override;
  void SetDocumentTitle(std::string_view document) override;
  void SetTimerWorksDuringKeyWaits(bool on) override;
  bool RealTime() const override { return true; }
  void SetNoteKeys(std::span<const uint8_t> keysByNote) override;
  std::optional<std::string> TakeNotice() override;
  platform::RoomSize ExtraRoomSize() const override;
  void PresentExtra(const platform::ExtraRoom& room) override;

  // A key from another source than the terminal (a MIDI keyboard): read after the keys that
  // came before it, and it wakes a wait for a key. Any thread; a key posted while the terminal
  // is not held is dropped, and so is one beyond a few hundred waiting.
  void PostKey(platform::KeyEvent key);
  // Who is told what the program says of its note keys (SetNoteKeys), on the program's thread.
  void SetNoteKeysListener(std::function<void(std::span<const uint8_t>)> listener);

  // The signal (SIGTERM, SIGHUP, SIGINT or SIGQUIT) that asked the program to end while the
  // terminal was held, or 0. A terminal that goes away counts as SIGHUP. After its orderly end
  // the process should exit with 128 + this number, so that its caller can tell, or for SIGQUIT
  // end by the signal itself (its default action dumps core).
  int EndingSignal() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fennick::host
