// Presenting the screen during playback: per row step the nineteen pattern rows (screen rows
// 7..25) move up by one while the cursor row stays highlighted in the middle. Drawn into a
// pseudo-terminal through TerminalScreen, with a thread draining the other side; the bytes the
// terminal receives per step are counted.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host/terminal/terminal_screen.h"
#include "support/pseudo_terminal.h"
#include "platform/video_memory.h"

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

}  // namespace

BENCHMARK_MAIN();
