// Terminal host (placeholder until the ncurses front end lands).
#include "host/terminal/terminal_host.h"

namespace fennick::host {

struct TerminalHost::Impl {
  AudioOutput& audio;
};

TerminalHost::TerminalHost(AudioOutput& audio) : impl_(std::make_unique<Impl>(Impl{audio})) {}
TerminalHost::~TerminalHost() = default;
bool TerminalHost::Open(std::string& error) {
  error = "the terminal front end is not built yet";
  return false;
}
void TerminalHost::Close(const platform::VideoMemory&, platform::ScreenCursor) {}
void TerminalHost::Present(const platform::VideoMemory&, platform::ScreenCursor, uint8_t) {}
void TerminalHost::Bell() {}
std::optional<platform::KeyEvent> TerminalHost::PollKey(platform::PcClock) { return std::nullopt; }
platform::PcClock TerminalHost::WaitUntil(platform::PcClock now, platform::PcClock, bool) { return now; }
void TerminalHost::OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value) {
  impl_->audio.OplWrite(clock, reg, value);
}

}  // namespace fennick::host
