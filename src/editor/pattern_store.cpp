// The pattern store, the empty song and pattern switching.
#include "editor/pattern_store.h"

#include <new>

#include "editor/pattern_view.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"

namespace fennick::editor {

void ClearPattern(Tracker& t, int slot) {
  if (t.song.Patterns.Holds(slot)) t.song.Patterns[slot] = song::Pattern{};
}

bool AllocatePattern(Tracker& t) {
  auto& store = t.song.Patterns;
  if (store.PatternCount >= song::kMaxPatterns) return false;
  try {
    store.slots[store.PatternCount] = std::make_unique<song::Pattern>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++store.PatternCount;
  ClearPattern(t, store.PatternCount - 1);
  return true;
}

bool EnsurePattern(Tracker& t, int slot) {
  while (t.song.Patterns.PatternCount <= slot) {
    if (!AllocatePattern(t)) return false;
  }
  return true;
}

void NewSong(Tracker& t) {
  t.song.Patterns.ReleaseAll();
  t.editor.CurrentPattern = 0;
  AllocatePattern(t);
  t.editor.WorkPattern = t.song.Patterns[0];
  t.editor.CursorOffset = 0;
  t.editor.CursorRow = 0;
  t.editor.CursorSubColumn = 0;
  t.song.RestartPosition = 0;
  t.song.SongLength = 1;
  t.song.OrderList.fill(0);
  t.editor.OrderCursor = 0;
  t.editor.BlockState = 0;
}

void StoreWorkPattern(Tracker& t) {
  if (EnsurePattern(t, t.editor.CurrentPattern)) {
    t.song.Patterns[t.editor.CurrentPattern] = t.editor.WorkPattern;
  }
}

void LoadWorkPattern(Tracker& t) {
  if (EnsurePattern(t, t.editor.CurrentPattern)) {
    t.editor.WorkPattern = t.song.Patterns[t.editor.CurrentPattern];
  } else {
    t.editor.WorkPattern = song::Pattern{};
  }
}

namespace {
void ShowSwitchedPattern(Tracker& t) {
  LoadWorkPattern(t);
  RedrawPatternView(t, t.editor.CursorRow);
  shell::ShowPatternNumber(t);
  shell::PlaceEditCursor(t);
}
}  // namespace

void SwitchToPattern(Tracker& t, int n) {
  if (n < 0 || n >= song::kMaxPatterns) return;
  StoreWorkPattern(t);
  if (!EnsurePattern(t, n)) return;  // out of memory: stay on the pattern shown
  t.editor.CurrentPattern = static_cast<uint16_t>(n);
  ShowSwitchedPattern(t);
}

void PreviousPattern(Tracker& t) {
  if (t.editor.CurrentPattern > 0) SwitchToPattern(t, t.editor.CurrentPattern - 1);
}

void NextPattern(Tracker& t) {
  if (t.editor.CurrentPattern >= song::kMaxPatterns - 1) return;
  // Past the last pattern exactly one new, empty pattern is appended.
  SwitchToPattern(t, t.editor.CurrentPattern + 1);
}

}  // namespace fennick::editor
