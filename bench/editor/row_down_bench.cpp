// The time of one RowDown (scroll by row copies plus three drawn lines) and, for comparison,
// of a full redraw of the view, on the headless host.
#include <benchmark/benchmark.h>

#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"

namespace {

using namespace fennick;

// A tracker on a headless machine, showing a pattern with a note in every cell.
struct Screen {
  host::HeadlessHost host;
  platform::Machine machine{host};
  Tracker tracker{machine};

  explicit Screen(bool marks) {
    editor::NewSong(tracker);
    for (int row = 0; row < song::kRows; ++row) {
      for (int channel = 0; channel < song::kChannels; ++channel) {
        tracker.editor.WorkPattern.At(row, channel) = {
            static_cast<uint8_t>(row % 36 + 1), static_cast<uint8_t>(channel + 1),
            static_cast<uint8_t>(row % 16), 0, static_cast<uint8_t>(channel)};
      }
    }
    tracker.editor.MarkFourthRows = marks;
    shell::DrawMainScreen(tracker);
    editor::RedrawPatternView(tracker, 0);
  }
};

void BM_RowDown(benchmark::State& state) {
  Screen screen(state.range(0) != 0);
  for (auto _ : state) {
    editor::RowDown(screen.tracker);  // one in 64 steps wraps with a full redraw, as in play
    benchmark::DoNotOptimize(screen.machine.Video().Cells().data());
  }
}
BENCHMARK(BM_RowDown)->Arg(0)->Arg(1)->ArgName("marks");

void BM_RedrawPatternView(benchmark::State& state) {
  Screen screen(false);
  for (auto _ : state) {
    editor::RedrawPatternView(screen.tracker, 32);
    benchmark::DoNotOptimize(screen.machine.Video().Cells().data());
  }
}
BENCHMARK(BM_RedrawPatternView);

}  // namespace
