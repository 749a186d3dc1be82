// Live play's cost: the longest a frame's work takes while 20 keys a second are typed into a
// playing song (the interrupt's frame step, the key's command with its history step, and the
// page's drawing of the frame), and how late a frame comes while a 700 kB song is saved with its
// sync during live play.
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
#include <thread>
#include <ctime>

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

// The work of this thread, in microseconds of processor time: what other programs on the machine
// take from it does not count.
struct WorkClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<WorkClock>;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(ts.tv_sec * 1'000'000'000LL + ts.tv_nsec));
  }
};


// Cursor moves, note and digit entries, Del, a voice switch, a pattern switch and back.
const std::array<KeyEvent, 16> kKeys = {
    KeyEvent::Ascii('q'),           KeyEvent::Extended(key::kRight), KeyEvent::Ascii('3'),
    KeyEvent::Extended(key::kLeft), KeyEvent::Ascii('w'),            KeyEvent::Extended(key::kUp),
    KeyEvent::Extended(key::kDel),  KeyEvent::Extended(key::kDown),  KeyEvent::Extended(key::kAlt1 + 3),
    KeyEvent::Ascii('e'),           KeyEvent::Extended(key::kPgDn),  KeyEvent::Ascii('r'),
    KeyEvent::Extended(key::kPgUp), KeyEvent::Extended(key::kAlt1 + 3), KeyEvent::Extended(key::kTab),
    KeyEvent::Ascii('t')};

void LiveEditing(benchmark::State& state) {
  double longest = 0, longestStep = 0, longestKey = 0, longestDraw = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    host::HeadlessHost host;
    host.SetRecordOplWrites(false);
    platform::Machine machine(host);
    auto tracker = std::make_unique<Tracker>(machine);
    Tracker& t = *tracker;
    shell::StartUp(t, shell::StartOptions{false, std::nullopt});
    shell::LoadFailure failure;
    if (!shell::LoadModuleFile(t, std::string(FENNICK_EXAMPLES_DIR) + "/songs/night_drive.fnk", failure)) {
      state.SkipWithError(failure.Line().c_str());
      return;
    }
    // Each frame's work, keyed by the frame it falls in.
    std::map<uint64_t, double> work;
    const auto inner = machine.GetTimerVector();
    machine.SetTimerVector([&] {
      const auto start = WorkClock::now();
      inner();
      const double us = Micros(WorkClock::now() - start);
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
          const auto s = WorkClock::now();
          shell::ShowLivePlayback(t);
          const double us = Micros(WorkClock::now() - s);
          longestDraw = std::max(longestDraw, us);
          work[machine.InterruptsTaken()] += us;
        }
      }
      const auto s = WorkClock::now();
      shell::DispatchKey(t, kKeys[static_cast<size_t>(i) % kKeys.size()]);
      const double us = Micros(WorkClock::now() - s);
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
  state.counters["longest_draw_us"] = longestDraw;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(LiveEditing)->Unit(benchmark::kMillisecond)->Iterations(3);

// The headless host on a real clock: emulated time is the wall time since the host was made.
class WallClockHost : public host::HeadlessHost {
 public:
  bool RealTime() const override { return true; }
  platform::PcClock Now() const {
    const double s = std::chrono::duration<double>(Clock::now() - start_).count();
    return static_cast<platform::PcClock>(s * platform::kPcClockHz);
  }
  platform::PcClock WaitUntil(platform::PcClock now, platform::PcClock until, bool) override {
    if (until != platform::kForever && until > Now()) {
      std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(until - Now()) / platform::kPcClockHz));
    }
    return std::max(now, Now());
  }

 private:
  Clock::time_point start_ = Clock::now();
};

// A song of 243 full patterns (700 kB) saved with its sync while it plays live, on a real clock:
// how late the latest frame of the save comes (the interrupt taken after it fell due), and how
// long the save takes. With `state.range(0)` 0 the disk wait is switched off: the save blocks
// the program as a plain write would.
void SaveOf700kBWhilePlaying(benchmark::State& state) {
  WallClockHost host;
  host.SetRecordOplWrites(false);
  platform::Machine machine(host);
  if (state.range(0) == 0) machine.Files().SetDiskWait(nullptr);
  auto tracker = std::make_unique<Tracker>(machine);
  Tracker& t = *tracker;
  shell::StartUp(t, shell::StartOptions{false, std::nullopt});
  editor::EnsurePattern(t, 242);
  for (int p = 0; p < 243; ++p) {
    for (int row = 0; row < song::kRows; ++row) {
      for (int c = 0; c < song::kChannels; ++c) {
        t.song.Patterns[p].At(row, c) = {static_cast<uint8_t>((row + p) % 36 + 1), static_cast<uint8_t>(c % 3 + 1), 0, 0, 1};
      }
    }
  }
  t.song.SongLength = 1;
  editor::LoadWorkPattern(t);
  const std::string dir = "bench-live-save-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/big.fnk";
  double latest = 0, longestSave = 0;
  size_t bytes = 0;
  const auto inner = machine.GetTimerVector();
  bool saving = false;
  platform::PcClock due = 0;
  // `due`: when the earliest frame not yet served fell due; interrupts merged while the program
  // was held up count from the first of them.
  machine.SetTimerVector([&] {
    if (saving) latest = std::max(latest, static_cast<double>(host.Now() - due) * 1000.0 / platform::kPcClockHz);
    due = machine.NextInterruptDue();
    inner();
  });
  shell::DispatchKey(t, KeyEvent::Ascii(key::kCtrlP));
  for (auto _ : state) {
    // The save starts 2 ms before a frame falls due.
    machine.WaitForInterrupt();
    due = machine.NextInterruptDue();
    machine.Idle(due - 2 * platform::kPcClockHz / 1000, false);
    const std::vector<uint8_t> image = song::WriteModule(t.song);
    bytes = image.size();
    const auto start = Clock::now();
    saving = true;
    const int code = t.Files().WriteFileSafely(path, image);
    longestSave = std::max(longestSave, Micros(Clock::now() - start) / 1000.0);
    machine.WaitForInterrupt();  // the first frame after the save counts too
    saving = false;
    if (code != 0) state.SkipWithError("the save failed");
  }
  editor::StopLivePlay(t);
  std::remove(path.c_str());
  rmdir(dir.c_str());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["latest_frame_late_ms"] = latest;
  state.counters["longest_save_ms"] = longestSave;
}
BENCHMARK(SaveOf700kBWhilePlaying)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
