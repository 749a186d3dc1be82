// Scripted keys and virtual time for tests and renders.
#include "host/headless/headless_host.h"

#include <algorithm>

namespace fennick::host {

// Plays scripted keys to a program running on virtual time and keeps what it puts out. Type adds a
// key and the time from which it can be read to the back of keys_, PollKey takes the front one
// once that time has come, and WaitUntil returns the new clock without sleeping, or throws
// ScriptEnded. The queue is shared under keysMutex_.
void HeadlessHost::Type(platform::KeyEvent key, platform::PcClock at) {
  std::lock_guard lock(keysMutex_);
  keys_.push_back({key, at});
}

void HeadlessHost::TypeText(std::string_view text) {
  for (char c : text) Type(platform::KeyEvent::Ascii(static_cast<uint8_t>(c)));
}

size_t HeadlessHost::KeysLeft() const {
  std::lock_guard lock(keysMutex_);
  return keys_.size();
}

void HeadlessHost::Present(const platform::VideoMemory&, platform::ScreenCursor,
                           uint8_t borderColour) {
  ++presents_;
  border_ = borderColour;
}

std::optional<platform::KeyEvent> HeadlessHost::PollKey(platform::PcClock now) {
  std::lock_guard lock(keysMutex_);
  // Only the front key is looked at: one with a late time holds back those queued behind it.
  if (keys_.empty() || keys_.front().at > now) return std::nullopt;
  platform::KeyEvent key = keys_.front().key;
  keys_.pop_front();
  return key;
}

platform::PcClock HeadlessHost::WaitUntil(platform::PcClock now, platform::PcClock until,
                                          bool wakeOnKey) {
  // Waiting for a key the script does not have ends the scripted run (or waits for the script
  // to go on), whatever else is due.
  std::unique_lock lock(keysMutex_);
  if (wakeOnKey && keys_.empty()) {
    // The handler may call Type, which takes this same non-recursive mutex.
    lock.unlock();
    if (!idle_ || !idle_()) throw ScriptEnded("the program waits for a key the script does not have");
    lock.lock();
    if (keys_.empty()) throw ScriptEnded("the program waits for a key the script does not have");
  }
  platform::PcClock end = until;
  // With now 100 and until 500, a key at 300 gives 300, and one at 50 gives 100.
  if (wakeOnKey) end = std::min(end, std::max(now, keys_.front().at));
  if (end == platform::kForever) throw ScriptEnded("the program waits for a key the script does not have");
  if (end > timeLimit_) throw ScriptEnded("the scripted run reached its time limit");
  return std::max(now, end);
}

void HeadlessHost::OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value) {
  if (recordOpl_) oplWrites_.push_back({clock, reg, value});
  if (listener_) listener_(clock, reg, value);
}

}  // namespace fennick::host
