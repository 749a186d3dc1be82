// The song's history: the memory 10 000 cell edits take, the time of undoing (and redoing) a
// block paste with the redraw the user waits for, and what each command costs in a 256-pattern
// song (the comparison with the committed copy, and the image handed to the autosave).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "editor/block.h"
#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "editor/undo_history.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"
#include "song/module_file.h"

namespace {

using namespace fennick;

struct Editor {
  host::HeadlessHost host;
  platform::Machine machine{host};
  Tracker t{machine};

  explicit Editor(int patterns = 1) {
    editor::NewSong(t);
    editor::EnsurePattern(t, patterns - 1);
    for (int p = 0; p < patterns; ++p) {
      for (int row = 0; row < song::kRows; ++row) {
        for (int c = 0; c < song::kChannels; ++c) {
          t.song.Patterns[p].At(row, c) = {static_cast<uint8_t>((row + p) % 36 + 1), static_cast<uint8_t>(c + 1), 0, 0,
                                           static_cast<uint8_t>(row % 16)};
        }
      }
    }
    editor::LoadWorkPattern(t);
    shell::DrawMainScreen(t);
    editor::RedrawPatternView(t, 0);
    editor::ResetHistory(t);
  }
  // One command, as the main loop brackets it.
  template <class F>
  void Command(F f) {
    editor::BeginSongChange(t);
    f();
    editor::EndSongChange(t);
  }
};

size_t HeapInUse() { return mallinfo2().uordblks; }

// 10 000 edits of one cell each, all different: the history's own count and the heap's growth.
void BM_HistoryOf10000CellEdits(benchmark::State& state) {
  for (auto _ : state) {
    Editor e;
    e.t.editor.WorkPattern = song::Pattern{};
    editor::ResetHistory(e.t);
    const size_t heapBefore = HeapInUse();
    for (int i = 0; i < 10000; ++i) {
      e.Command([&] { e.t.editor.WorkPattern.At(i % 64, i % 9).note = static_cast<uint8_t>(i / 576 % 36 + 1); });
    }
    state.counters["steps"] = static_cast<double>(e.t.history.UndoableSteps());
    state.counters["history_bytes"] = static_cast<double>(e.t.history.Bytes());
    state.counters["heap_growth_bytes"] = static_cast<double>(HeapInUse() - heapBefore);
    state.counters["bytes_per_edit"] = static_cast<double>(HeapInUse() - heapBefore) / 10000.0;
  }
}
BENCHMARK(BM_HistoryOf10000CellEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

// A block of rows x channels pasted over other notes, then undone and redone in turn: each
// iteration is one of them, alone or with the redraw of the header and the view that follows
// it in the program.
void BM_UndoBlockPaste(benchmark::State& state) {
  Editor e(2);
  auto& ed = e.t.editor;
  const int rows = static_cast<int>(state.range(0)), channels = static_cast<int>(state.range(1));
  const bool redraw = state.range(2) != 0;
  e.Command([&] {
    ed.CursorRow = 0;
    ed.CurrentChannel = 0;
    editor::MarkBlockStart(e.t);
    ed.CursorRow = static_cast<uint16_t>(rows - 1);
    ed.CurrentChannel = static_cast<uint8_t>(channels - 1);
    editor::MarkBlockEnd(e.t);
  });
  e.Command([&] { editor::SwitchToPattern(e.t, 1); });
  e.Command([&] {
    ed.CursorRow = 0;
    ed.CurrentChannel = 0;
    editor::PasteBlock(e.t);
  });
  bool undo = true;
  for (auto _ : state) {
    const bool done = undo ? editor::UndoChange(e.t) : editor::RedoChange(e.t);
    if (redraw) {
      shell::DrawMainScreen(e.t);
      editor::RedrawPatternView(e.t, ed.CursorRow);
    }
    benchmark::DoNotOptimize(done);
    undo = !undo;
  }
}
BENCHMARK(BM_UndoBlockPaste)
    ->ArgsProduct({{64, 16}, {9, 4}, {0, 1}})
    ->ArgNames({"rows", "channels", "redraw"})
    ->Unit(benchmark::kMicrosecond);

// What every command costs the history in a song of 256 patterns: the comparison of the whole
// song with its committed copy, and recording a one-cell change.
void BM_CommandBookkeeping256Patterns(benchmark::State& state) {
  Editor e(256);
  const bool change = state.range(0) != 0;
  uint8_t n = 1;
  for (auto _ : state) {
    e.Command([&] {
      if (change) e.t.editor.WorkPattern.At(5, 5).effect = n = static_cast<uint8_t>(n % 15 + 1);
    });
  }
}
BENCHMARK(BM_CommandBookkeeping256Patterns)->Arg(0)->Arg(1)->ArgName("cell_changed")->Unit(benchmark::kMicrosecond);

// The image handed to the autosave after a change: a module file of 256 patterns.
void BM_AutosaveImage256Patterns(benchmark::State& state) {
  Editor e(256);
  for (auto _ : state) {
    std::vector<uint8_t> image = song::WriteModule(e.t.history.CommittedSong());
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_AutosaveImage256Patterns)->Unit(benchmark::kMicrosecond);

}  // namespace
