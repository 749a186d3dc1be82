// The terminal program's host: the 80 x 25 screen shown in the user's terminal through
// ncursesw, keys read from it and translated to the PC's key codes, time from the audio clock
// and the chip's register writes passed to the audio output.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/audio/audio_output.h"
#include "platform/host.h"

namespace fennick::host {

class TerminalHost : public platform::Host {
 public:
  explicit TerminalHost(AudioOutput& audio);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes over the terminal (and installs the signal handlers that give it back). False with a
  // reason when there is no usable terminal.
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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fennick::host
