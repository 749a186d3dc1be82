// What the screen sends to a terminal, drawn into a pseudo-terminal through TerminalScreen with a
// thread draining the other side:
//   PresentRowStep   a made-up playback screen: per row step the nineteen pattern rows (screen
//                    rows 7..25) move up by one while the cursor row stays highlighted;
//   PlayingSong      the whole program on the headless host playing an example song (Alt-P) in
//                    an 80 x 25 terminal: bytes per second of playback, and the share of them
//                    that are colour sequences;
//   CursorMove       the same program in the editor: bytes per Down and per Right key.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/headless/headless_host.h"
#include "host/terminal/terminal_screen.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/video_memory.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "support/pseudo_terminal.h"

namespace {

using fennick::host::TerminalScreen;
using fennick::platform::Cell;
using fennick::platform::VideoMemory;
using fennick::bench::PseudoTerminal;


// A pattern row as the view shows it: the row number and nine channels of note, instrument and
// effect, in the view's colours.
VideoMemory::Row PatternRow(int row) {
  static const char* kNotes[] = {"C-1", "D#2", "---", "G-3", "A#1", "---", "F-2", "---"};
  std::string text = row < 10 ? "0" : "";
  text += std::to_string(row);
  text += ' ';
  for (int ch = 0; ch < 9; ++ch) {
    text += "\xb3";
    text += kNotes[(row + ch * 3) % 8];
    text += ' ';
    text += std::to_string((row + ch) % 10);
    text += " A0";
    text += std::to_string(ch);
  }
  VideoMemory::Row cells{};
  for (int c = 0; c < VideoMemory::kColumns; ++c) {
    uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
    uint8_t attr = c < 3 ? 0x0E : (ch == 0xB3 ? 0x08 : 0x07);
    cells[c] = Cell{ch, attr};
  }
  return cells;
}

void FillScreen(VideoMemory& video, int topPatternRow) {
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < VideoMemory::kColumns; ++c) {
      video.Put(r, c, Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), 0x1F});
    }
  }
  // Screen rows 7..25 (0-based 6..24) hold pattern rows; row 16 (0-based 15) is the cursor row.
  for (int r = 6; r < VideoMemory::kRows; ++r) {
    VideoMemory::Row row = PatternRow((topPatternRow + r - 6) & 63);
    if (r == 15) {
      for (auto& cell : row) cell.attribute = 0x1F;
    }
    video.PutRow(r, row);
  }
}

void BM_PresentRowStep(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
  PseudoTerminal pty(rows, columns);
  std::string error;
  auto screen = TerminalScreen::Open(pty.Out(), pty.In(), "xterm-256color", error);
  if (!screen) {
    state.SkipWithError(error.c_str());
    return;
  }
  VideoMemory video;
  int top = 0;
  FillScreen(video, top);
  screen->Present(video, {16, 4}, 0);  // the first full screen is not counted
  uint64_t start = pty.SettledBytes();
  for (auto _ : state) {
    FillScreen(video, ++top);
    screen->Present(video, {25, 0}, 0);  // the cursor is hidden during playback
  }
  uint64_t bytes = pty.SettledBytes() - start;
  state.counters["bytes_per_step"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
  state.SetLabel(screen->CurrentLayout() == TerminalScreen::Layout::Framed ? "framed" : "plain");
  screen.reset();
}
BENCHMARK(BM_PresentRowStep)->Args({24, 80})->Args({30, 100})->Unit(benchmark::kMicrosecond);

void BM_PresentUnchanged(benchmark::State& state) {
  PseudoTerminal pty(30, 100);
  std::string error;
  auto screen = TerminalScreen::Open(pty.Out(), pty.In(), "xterm-256color", error);
  if (!screen) {
    state.SkipWithError(error.c_str());
    return;
  }
  VideoMemory video;
  FillScreen(video, 0);
  screen->Present(video, {16, 4}, 0);
  for (auto _ : state) screen->Present(video, {16, 4}, 0);
}
BENCHMARK(BM_PresentUnchanged)->Unit(benchmark::kMicrosecond);

// The headless host whose screen is also drawn into a pseudo-terminal, every Present as the
// terminal host would make it. From emulated time `from` on, the bytes are counted.
class TerminalShowingHost : public fennick::host::HeadlessHost {
 public:
  TerminalShowingHost(int rows, int columns, fennick::platform::PcClock from) : pty_(rows, columns), from_(from) {
    std::string error;
    screen_ = TerminalScreen::Open(pty_.Out(), pty_.In(), "xterm-256color", error);
    if (!screen_) std::abort();
  }
  void Present(const VideoMemory& video, fennick::platform::ScreenCursor cursor, uint8_t border) override {
    HeadlessHost::Present(video, cursor, border);
    if (!counting_ && now_ >= from_) {
      startBytes_ = pty_.SettledBytes();
      startClock_ = now_;
      counting_ = true;
      pty_.Keep(stream_);
    }
    screen_->Present(video, cursor, border);
  }
  fennick::platform::PcClock WaitUntil(fennick::platform::PcClock now, fennick::platform::PcClock until,
                                       bool wakeOnKey) override {
    now_ = HeadlessHost::WaitUntil(now, until, wakeOnKey);
    return now_;
  }
  // Bytes sent since counting began, and the emulated seconds since then.
  uint64_t CountedBytes() { return pty_.SettledBytes() - startBytes_; }
  double CountedSeconds() const {
    return static_cast<double>(now_ - startClock_) / fennick::platform::kPcClockHz;
  }
  // The counted bytes are also kept in `*into`, which must outlive the host.
  void Stream(std::string* into) { stream_ = into; }

 private:
  PseudoTerminal pty_;
  std::unique_ptr<TerminalScreen> screen_;
  fennick::platform::PcClock from_, now_ = 0, startClock_ = 0;
  uint64_t startBytes_ = 0;
  bool counting_ = false;
  std::string* stream_ = nullptr;
};

// Runs the program on `host` with `song` loaded until the script ends.
void RunProgram(fennick::host::HeadlessHost& host, const std::string& song) {
  fennick::platform::Machine machine(host);
  auto tracker = std::make_unique<fennick::Tracker>(machine);
  try {
    fennick::shell::RunFennick(*tracker, fennick::shell::StartOptions(false, song));
  } catch (const fennick::host::ScriptEnded&) {
  }
}

const char* const kSongs[] = {"night_drive", "blue_hour", "harvest_waltz"};

std::string SongPath(int index) { return std::string(FENNICK_EXAMPLES_DIR "/songs/") + kSongs[index] + ".fnk"; }

// The share of `stream` that is SGR colour sequences (ESC [ ... m).
double ColourShare(const std::string& stream) {
  size_t colour = 0;
  for (size_t i = 0; (i = stream.find("\x1b[", i)) != std::string::npos;) {
    size_t end = stream.find_first_not_of("0123456789;", i + 2);
    if (end != std::string::npos && stream[end] == 'm') colour += end + 1 - i;
    i = end == std::string::npos ? stream.size() : end;
  }
  return stream.empty() ? 0 : static_cast<double>(colour) / static_cast<double>(stream.size());
}

void BM_PlayingSong(benchmark::State& state) {
  constexpr fennick::platform::PcClock kFrom = 2 * fennick::platform::kPcClockHz;
  constexpr fennick::platform::PcClock kUntil = 32 * fennick::platform::kPcClockHz;
  double perSecond = 0, share = 0;
  for (auto _ : state) {
    std::string stream;
    TerminalShowingHost host(25, 80, kFrom);
    host.Stream(&stream);
    host.Type(fennick::platform::KeyEvent::Extended(fennick::platform::key::kAltP));
    host.SetTimeLimit(kUntil);
    RunProgram(host, SongPath(static_cast<int>(state.range(0))));
    perSecond = static_cast<double>(host.CountedBytes()) / host.CountedSeconds();
    share = ColourShare(stream);
    // FENNICK_BENCH_STREAM=FILE keeps what was sent, to be looked at.
    if (const char* keep = std::getenv("FENNICK_BENCH_STREAM")) {
      if (std::FILE* f = std::fopen(keep, "wb")) {
        std::fwrite(stream.data(), 1, stream.size(), f);
        std::fclose(f);
      }
    }
  }
  state.counters["bytes_per_s"] = perSecond;
  state.counters["colour_share"] = share;
  state.SetLabel(kSongs[state.range(0)]);
}
BENCHMARK(BM_PlayingSong)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State& state) {
  constexpr int kMoves = 64;
  const uint8_t scan = state.range(0) == 0 ? fennick::platform::key::kDown : fennick::platform::key::kRight;
  constexpr fennick::platform::PcClock kStep = fennick::platform::kPcClockHz / 10;
  double perMove = 0;
  for (auto _ : state) {
    TerminalShowingHost host(25, 80, kStep / 2);
    for (int k = 1; k <= kMoves; ++k) host.Type(fennick::platform::KeyEvent::Extended(scan), k * kStep);
    RunProgram(host, SongPath(0));
    perMove = static_cast<double>(host.CountedBytes()) / kMoves;
  }
  state.counters["bytes_per_move"] = perMove;
  state.SetLabel(state.range(0) == 0 ? "Down" : "Right");
}
BENCHMARK(BM_CursorMove)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
