// Keys posted to the terminal host from another thread (a MIDI keyboard's): they wake a wait for
// a key, come out in order after the terminal's own, and are dropped while the terminal is not
// held. The host takes standard input and output, so it runs in a child on a pseudo-terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/audio/audio_output.h"
#include "host/terminal/terminal_host.h"
#include "platform/video_memory.h"

namespace fennick::host {
namespace {

using platform::KeyEvent;

// What the child says with its exit code.
enum ChildResult { kPassed = 0, kNotOpened = 2, kDroppedKeyRead = 3, kWrongKeys = 4 };

int RunChild() {
  setenv("TERM", "xterm-256color", 1);
  AudioOptions options;
  options.mode = AudioOptions::Mode::None;
  AudioOutput audio(options);
  TerminalHost terminal(audio);
  terminal.PostKey(KeyEvent::Ascii('x'));  // not held yet: dropped
  std::string error;
  if (!terminal.Open(error)) return kNotOpened;
  audio.Start();
  if (terminal.PollKey(0)) return kDroppedKeyRead;
  std::thread poster([&terminal] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    terminal.PostKey(KeyEvent::Ascii('q'));
    terminal.PostKey(KeyEvent::Ascii(platform::key::kCtrlEnter));
  });
  // Blocks until the other thread's keys wake it: a lost wake-up hangs here.
  const platform::PcClock now = terminal.WaitUntil(0, platform::kForever, true);
  const auto first = terminal.PollKey(now);
  const auto second = terminal.PollKey(now);
  const auto third = terminal.PollKey(now);
  poster.join();
  terminal.Close(platform::VideoMemory{}, platform::ScreenCursor{25, 0});
  audio.Stop();
  const bool right = first == KeyEvent::Ascii('q') && second == KeyEvent::Ascii(platform::key::kCtrlEnter) && !third;
  return right ? kPassed : kWrongKeys;
}

TEST(TerminalPostedKeys, WakeTheWaitForAKeyAndComeOutInOrder) {
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0) << "no pseudo-terminal";
  if (child == 0) _exit(RunChild());
  // Drain what the child draws, so that it never blocks, until it ends or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0) {
      char buffer[4096];
      if (read(master, buffer, sizeof buffer) <= 0) {
        // the child closed its side; it is about to end
      }
    }
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(master);
  ASSERT_TRUE(ended) << "the wait for a key was not woken by the posted keys";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kPassed);
}

}  // namespace
}  // namespace fennick::host
