// Live play's cost: the longest a frame's work takes while 20 keys a second are typed into a
// playing song (the interrupt's frame step, the key's command with its history step, and the
// page's drawing of the frame), and how long the save of a 700 kB song with its sync keeps the
// program from taking the timer interrupt (so how late a frame can come during it).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "editor/live_play.h"
#include "editor/pattern_store.h"
#include "host/headless/headless_host.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "shell/main_screen.h"
#include "shell/module_load.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "song/module_file.h"

namespace {

using namespace fennick;
using Clock = std::chrono::steady_clock;
using platform::KeyEvent;
namespace key = platform::key;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Cursor moves, note and digit entries, Del, a voice switch, a pattern switch and back.
const std::array<KeyEvent, 16> kKeys = {
    KeyEvent::Ascii('q'),           KeyEvent::Extended(key::kRight), KeyEvent::Ascii('3'),
    KeyEvent::Extended(key::kLeft), KeyEvent::Ascii('w'),            KeyEvent::Extended(key::kUp),
    KeyEvent::Extended(key::kDel),  KeyEvent::Extended(key::kDown),  KeyEvent::Extended(key::kAlt1 + 3),
    KeyEvent::Ascii('e'),           KeyEvent::Extended(key::kPgDn),  KeyEvent::Ascii('r'),
    KeyEvent::Extended(key::kPgUp), KeyEvent::Extended(key::kAlt1 + 3), KeyEvent::Extended(key::kTab),
    KeyEvent::Ascii('t')};

void LiveEditing(benchmark::State& state) {
  double longest = 0, longestStep = 0, longestKey = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    host::HeadlessHost host;
    host.SetRecordOplWrites(false);
    platform::Machine machine(host);
    auto tracker = std::make_unique<Tracker>(machine);
    Tracker& t = *tracker;
    shell::StartUp(t, shell::StartOptions{false, std::nullopt});
    std::string error;
    if (!shell::LoadModuleFile(t, std::string(FENNICK_EXAMPLES_DIR) + "/songs/night_drive.fnk", error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // Each frame's work, keyed by the frame it falls in.
    std::map<uint64_t, double> work;
    const auto inner = machine.GetTimerVector();
    machine.SetTimerVector([&] {
      const auto start = Clock::now();
      inner();
      const double us = Micros(Clock::now() - start);
      longestStep = std::max(longestStep, us);
      work[machine.InterruptsTaken()] += us;
    });
    shell::DispatchKey(t, KeyEvent::Ascii(' '));  // edit mode
    shell::DispatchKey(t, KeyEvent::Ascii(key::kCtrlP));
    const platform::PcClock frame = machine.TimerDivisor();
    const platform::PcClock start = machine.Clock();
    // 60 s of play, a key every 2.5 frames: 20 keys a second at 50 frames a second.
    for (int i = 0; i < 1200; ++i) {
      const platform::PcClock due = start + static_cast<platform::PcClock>(i * 2.5 * static_cast<double>(frame));
      while (machine.Clock() < due) {
        const uint64_t before = machine.InterruptsTaken();
        machine.Idle(due, false);
        if (machine.InterruptsTaken() != before) {
          const auto s = Clock::now();
          shell::ShowLivePlayback(t);
          work[machine.InterruptsTaken()] += Micros(Clock::now() - s);
        }
      }
      const auto s = Clock::now();
      shell::DispatchKey(t, kKeys[static_cast<size_t>(i) % kKeys.size()]);
      const double us = Micros(Clock::now() - s);
      longestKey = std::max(longestKey, us);
      work[machine.InterruptsTaken()] += us;
    }
    editor::StopLivePlay(t);
    for (const auto& [f, us] : work) longest = std::max(longest, us);
    frames += work.size();
  }
  state.counters["longest_frame_us"] = longest;
  state.counters["longest_step_us"] = longestStep;
  state.counters["longest_key_us"] = longestKey;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(LiveEditing)->Unit(benchmark::kMillisecond)->Iterations(3);

// The save of a song of 243 full patterns (700 kB) with its sync: the program takes no timer
// interrupt while it lasts, so a frame due as it starts comes this late.
void SaveOf700kB(benchmark::State& state) {
  host::HeadlessHost host;
  platform::Machine machine(host);
  auto tracker = std::make_unique<Tracker>(machine);
  Tracker& t = *tracker;
  editor::NewSong(t);
  editor::EnsurePattern(t, 242);
  for (int p = 0; p < 243; ++p) {
    for (int row = 0; row < song::kRows; ++row) {
      for (int c = 0; c < song::kChannels; ++c) {
        t.song.Patterns[p].At(row, c) = {static_cast<uint8_t>((row + p) % 36 + 1), static_cast<uint8_t>(c + 1), 0, 0, 1};
      }
    }
  }
  const std::string dir = "/tmp/fennick-live-bench-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/big.fnk";
  double longest = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::vector<uint8_t> image = song::WriteModule(t.song);
    const int code = t.Files().WriteFileSafely(path, image);
    longest = std::max(longest, Micros(Clock::now() - start));
    if (code != 0) state.SkipWithError("the save failed");
    bytes = image.size();
  }
  std::remove(path.c_str());
  rmdir(dir.c_str());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["latest_frame_ms"] = longest / 1000.0;
}
BENCHMARK(SaveOf700kB)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
