// A pseudo-terminal for the benchmarks that measure what a program writes to a terminal: the
// program side is in raw mode (so only the program's own bytes count), and the master side is
// drained and counted on a thread of its own.
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace fennick::bench {

class PseudoTerminal {
 public:
  PseudoTerminal(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);  // count what the program writes, not the line discipline's additions
    tcsetattr(slave_, TCSANOW, &modes);
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    reader_ = std::thread([this] {
      char buffer[65536];
      for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        {
          std::lock_guard lock(keptMutex_);
          if (kept_) kept_->append(buffer, static_cast<size_t>(n));
        }
        bytes_ += static_cast<uint64_t>(n);
      }
    });
  }
  ~PseudoTerminal() {
    std::fclose(out_);
    std::fclose(in_);
    close(slave_);
    reader_.join();
    close(master_);
  }
  std::FILE* Out() { return out_; }
  // From now on the bytes received are also appended to `*into` (null: no longer).
  void Keep(std::string* into) {
    std::lock_guard lock(keptMutex_);
    kept_ = into;
  }
  std::FILE* In() { return in_; }
  // The bytes received so far, once the other side has gone quiet.
  uint64_t SettledBytes() {
    uint64_t before;
    do {
      before = bytes_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (bytes_.load() != before);
    return before;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  std::thread reader_;
  std::atomic<uint64_t> bytes_{0};
  std::mutex keptMutex_;
  std::string* kept_ = nullptr;
};

}  // namespace fennick::bench
