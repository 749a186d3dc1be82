// The headless whole-program harness.
#include "support/harness.h"

#include "platform/cp437.h"

namespace fennick::testing {

// Runs the whole program on its own thread and feeds it keys from the test's thread, the two
// taking turns. Out of keys, the program blocks in WaitForKeys, and Run waits until it is idle
// there or has finished. mutex_ guards the shared flags and changed_ announces their changes. Read
// the screen after Run, while the program stands still.
Harness::Harness() : machine(host), tracker(machine) {
  host.SetIdleHandler([this] { return WaitForKeys(); });
}

Harness::~Harness() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  // The waiting program must wake and end before the join, or the join would block.
  changed_.notify_all();
  if (program_.joinable()) program_.join();
}

bool Harness::WaitForKeys() {
  std::unique_lock lock(mutex_);
  idle_ = true;
  changed_.notify_all();
  WaitFor(lock, [this] { return closing_ || host.KeysLeft() > 0; });
  idle_ = false;
  return !closing_;
}

void Harness::Boot(bool showTitle, std::optional<std::string> songPath) {
  shell::StartOptions options;
  options.showTitle = showTitle;
  options.songPath = std::move(songPath);
  Boot(std::move(options));
}

void Harness::Boot(shell::StartOptions options) {
  program_ = std::thread([this, options] {
    // Stays empty when the script ends before the program returns a code.
    std::optional<int> code;
    try {
      code = shell::RunFennick(tracker, options);
    } catch (const host::ScriptEnded&) {
    }
    std::lock_guard lock(mutex_);
    exitCode_ = code;
    finished_ = true;
    changed_.notify_all();
  });
  Run();
}

Harness& Harness::Type(std::string_view text) {
  for (char c : text) Key(static_cast<uint8_t>(c));
  return *this;
}

Harness& Harness::Key(uint8_t ascii) {
  host.Type(platform::KeyEvent::Ascii(ascii));
  { std::lock_guard lock(mutex_); }
  // Taking mutex_ after adding the key means a waiter either sees the key or is already waiting
  // for this call.
  changed_.notify_all();
  return *this;
}

Harness& Harness::Ext(uint8_t scan) {
  host.Type(platform::KeyEvent::Extended(scan));
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
  return *this;
}

void Harness::Run() {
  if (!program_.joinable()) {
    Boot();
    return;
  }
  changed_.notify_all();
  std::unique_lock lock(mutex_);
  // idle_ stays true until the program wakes, so unread keys must be ruled out as well.
  WaitFor(lock, [this] { return finished_ || (idle_ && host.KeysLeft() == 0); });
}

void Harness::BootAndRun(std::string_view text) {
  Boot();
  Type(text);
  Run();
}

std::string Harness::Row(int row) const { return Text(row, 1, 80); }

std::string Harness::Text(int row, int from, int to) const {
  std::string bytes;
  // Rows and columns count from 1 here, from 0 in video memory.
  for (int c = from; c <= to; ++c) bytes += static_cast<char>(machine.Video().Get(row - 1, c - 1).character);
  return platform::Cp437ToUtf8(bytes);
}

uint8_t Harness::Attribute(int row, int column) const {
  return machine.Video().Get(row - 1, column - 1).attribute;
}

uint8_t Harness::Character(int row, int column) const {
  return machine.Video().Get(row - 1, column - 1).character;
}

}  // namespace fennick::testing
