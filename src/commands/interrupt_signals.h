// SIGTERM, SIGINT and SIGHUP while a command writes files: noted instead of ending the process
// at once, so that the command can remove what it had begun and then end as the signal asked
// (exit code 128 + the signal). A second such signal ends the process by its default action, in
// case the command does not come to look. A signal the process was started ignoring (nohup)
// stays ignored. One instance at a time: signals belong to the whole process.
#pragma once

#include <array>
#include <csignal>

namespace fennick::commands {

class InterruptSignals {
 public:
  InterruptSignals();
  ~InterruptSignals();  // the actions from before
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  // The signal that came, or 0.
  int Seen() const;
  // "SIGTERM", "SIGINT" or "SIGHUP".
  static const char* Name(int signal);

 private:
  static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
  std::array<struct sigaction, kSignals.size()> previous_{};
  std::array<bool, kSignals.size()> installed_{};
};

}  // namespace fennick::commands
