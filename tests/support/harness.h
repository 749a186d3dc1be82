// Runs the whole program on the headless host: type keys, let the program run until it waits
// for a key the script does not have yet, then read the screen, the cursor, the border, the chip
// writes and the exit code, and type more. The program runs on a thread of its own that is
// parked whenever the test looks, so the test may read and change the tracker's state freely
// between Run() calls.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "shell/program.h"
#include "shell/tracker.h"

namespace fennick::testing {

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Starts the program (the title screen skipped unless asked for, or a song loaded) and runs
  // it to its first wait for a key.
  void Boot(bool showTitle = false, std::optional<std::string> songPath = std::nullopt);
  void Boot(shell::StartOptions options);
  // Queue keys: ASCII text, single ASCII codes, or extended scan codes.
  Harness& Type(std::string_view text);
  Harness& Key(uint8_t ascii);
  Harness& Ext(uint8_t scan);
  // Lets the program run until it waits for a key the script does not have, or ends.
  void Run();
  // Boot, type, run in one go.
  void BootAndRun(std::string_view text = {});

  std::optional<int> ExitCode() const { return exitCode_; }
  bool Ended() const { return finished_; }
  // Screen row `row` (1..25) as UTF-8, 80 characters.
  std::string Row(int row) const;
  // Columns `from`..`to` (1-based, inclusive) of a row as UTF-8.
  std::string Text(int row, int from, int to) const;
  uint8_t Attribute(int row, int column) const;  // 1-based
  uint8_t Character(int row, int column) const;  // 1-based, CP437 byte
  platform::ScreenCursor Cursor() const { return machine.Con().HardwareCursor(); }
  uint8_t Border() const { return machine.BorderColour(); }

  host::HeadlessHost host;
  platform::Machine machine;
  Tracker tracker;

 private:
  bool WaitForKeys();  // on the program's thread
  // Waits on changed_ until `done` holds. The wait wakes now and then to look again: a wake-up
  // lost inside the C library's condition variable (seen here as both threads waiting with the
  // condition of one of them true) then costs a few milliseconds instead of the whole run.
  template <typename Done>
  void WaitFor(std::unique_lock<std::mutex>& lock, Done done) {
    while (!changed_.wait_for(lock, std::chrono::milliseconds(20), done)) {
    }
  }

  std::thread program_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool idle_ = false;       // the program waits for keys
  bool finished_ = false;   // the program has ended
  bool closing_ = false;
  std::optional<int> exitCode_;
};

}  // namespace fennick::testing
