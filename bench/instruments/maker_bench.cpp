// Figures of the instrument maker, on a headless machine running the whole program:
//  - the emulated time from the key that ends a typed value (Enter), or from + or F4, to the
//    last register write of the new sound, in PC clocks and milliseconds, and to the chip sample
//    that takes that write;
//  - the bytes a terminal receives for one value change (V, two digits, Enter): every screen
//    the program presents is drawn through TerminalScreen into a pseudo-terminal whose other
//    side counts what arrives.
// The counters are the figures; the times per iteration only say how long a scenario takes.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/terminal/terminal_screen.h"
#include "support/pseudo_terminal.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "shell/program.h"
#include "shell/tracker.h"

namespace {

using namespace fennick;
namespace key = platform::key;
using platform::KeyEvent;
using platform::PcClock;

constexpr PcClock kTenthOfASecond = platform::kPcClockHz / 10;

// The headless host, with every presented screen handed on.
class PresentingHost : public host::HeadlessHost {
 public:
  std::function<void(const platform::VideoMemory&, platform::ScreenCursor, uint8_t)> onPresent;
  void Present(const platform::VideoMemory& video, platform::ScreenCursor cursor, uint8_t border) override {
    HeadlessHost::Present(video, cursor, border);
    if (onPresent) onPresent(video, cursor, border);
  }
};

// One run of the program on scripted keys: the first at once, each later one a tenth of a second
// after the one before, so that the program waits (and presents) before every key.
struct Run {
  PresentingHost host;
  platform::Machine machine{host};
  Tracker tracker{machine};
  std::vector<PcClock> keyTimes;

  void Script(const std::vector<KeyEvent>& keys) {
    PcClock at = platform::kPcClockHz;  // well after start-up
    for (KeyEvent k : keys) {
      host.Type(k, at);
      keyTimes.push_back(at);
      at += kTenthOfASecond;
    }
  }
  void Go() {
    shell::StartOptions options;
    options.showTitle = false;
    shell::StartUp(tracker, options);
    try {
      shell::MainLoop(tracker);
    } catch (const host::ScriptEnded&) {
    }
  }
  size_t KeysRead() const { return keyTimes.size() - host.KeysLeft(); }
};

std::vector<KeyEvent> Keys(std::initializer_list<KeyEvent> keys) { return keys; }
KeyEvent A(char c) { return KeyEvent::Ascii(static_cast<uint8_t>(c)); }
KeyEvent X(uint8_t scan) { return KeyEvent::Extended(scan); }

// From the last key of the script to the last register write it caused.
void KeyToChip(benchmark::State& state, const std::vector<KeyEvent>& keys) {
  PcClock clocks = 0, firstWrite = 0;
  size_t writes = 0;
  for (auto _ : state) {
    Run run;
    run.Script(keys);
    run.Go();
    const PcClock key = run.keyTimes.back();
    PcClock last = 0, first = 0;
    writes = 0;
    for (const auto& w : run.host.OplWrites()) {
      if (w.clock < key) continue;
      if (writes++ == 0) first = w.clock;
      last = w.clock;
    }
    clocks = last + 1 - key;  // the write's access ends one clock after it starts
    firstWrite = first - key;
  }
  const double ms = 1000.0 * static_cast<double>(clocks) / platform::kPcClockHz;
  // The chip takes a write made in clock t at the start of sample floor(t / 24) + 1.
  state.counters["writes"] = static_cast<double>(writes);
  state.counters["first_write_clocks"] = static_cast<double>(firstWrite);
  state.counters["pc_clocks"] = static_cast<double>(clocks);
  state.counters["emulated_ms"] = ms;
}

void BM_KeyToChip_TypedValue(benchmark::State& state) {
  KeyToChip(state, Keys({X(key::kAltI), A('V'), A('4'), A('0'), A(key::kEnter)}));
}
BENCHMARK(BM_KeyToChip_TypedValue)->Iterations(3);

void BM_KeyToChip_NextInstrument(benchmark::State& state) {
  KeyToChip(state, Keys({X(key::kAltI), A('+')}));
}
BENCHMARK(BM_KeyToChip_NextInstrument)->Iterations(3);

void BM_KeyToChip_Paste(benchmark::State& state) {
  KeyToChip(state, Keys({X(key::kAltI), X(key::kF2), A('+'), X(key::kF4)}));
}
BENCHMARK(BM_KeyToChip_Paste)->Iterations(3);

using fennick::bench::PseudoTerminal;

// Bytes received for the keys after the first `skip` (the keys that open the maker and set it
// up), each screen the program presents drawn as the terminal host draws it.
void TerminalBytes(benchmark::State& state, const std::vector<KeyEvent>& keys, size_t skip) {
  const int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
  uint64_t total = 0;
  std::map<size_t, uint64_t> perKey;
  for (auto _ : state) {
    PseudoTerminal pty(rows, columns);
    std::string error;
    auto screen = host::TerminalScreen::Open(pty.Out(), pty.In(), "xterm-256color", error);
    if (!screen) {
      state.SkipWithError(error.c_str());
      return;
    }
    Run run;
    run.Script(keys);
    // The bytes received before the first present after each key was read.
    std::map<size_t, uint64_t> before;
    run.host.onPresent = [&](const platform::VideoMemory& video, platform::ScreenCursor cursor, uint8_t border) {
      const size_t read = run.KeysRead();
      if (!before.count(read)) before[read] = pty.SettledBytes();
      screen->Present(video, cursor, border);
    };
    run.Go();
    const uint64_t end = pty.SettledBytes();
    total = end - before.at(skip + 1);
    for (size_t k = skip + 1; k <= keys.size(); ++k) {
      perKey[k] = (k < keys.size() ? before.at(k + 1) : end) - before.at(k);
    }
    screen.reset();
  }
  state.counters["bytes_total"] = static_cast<double>(total);
  for (const auto& [k, bytes] : perKey) state.counters["bytes_key" + std::to_string(k - skip)] = static_cast<double>(bytes);
  state.SetLabel(std::to_string(keys.size() - skip) + " keys");
}

// Alt-I opens the maker; then V, 4, 0, Enter change operator 1's volume to 40.
void BM_TerminalBytes_ValueChange(benchmark::State& state) {
  TerminalBytes(state, Keys({X(key::kAltI), A('V'), A('4'), A('0'), A(key::kEnter)}), 1);
}
BENCHMARK(BM_TerminalBytes_ValueChange)->Args({24, 80})->Args({30, 100})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
