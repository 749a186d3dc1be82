// The pattern store, the empty song and pattern switching.
#include "editor/pattern_store.h"

#include <new>

#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "editor/editor_context.h"

namespace fennick::editor {

// A slot the store does not hold is passed over, so a caller need not check first.
void ClearPattern(EditorContext& t, int slot) {
  if (t.song.Patterns.Holds(slot)) t.song.Patterns[slot] = song::Pattern{};
}

bool AllocatePattern(EditorContext& t) {
  auto& store = t.song.Patterns;
  if (store.PatternCount >= song::kMaxPatterns) return false;
  try {
    // The slot is filled before the count goes up, so a failed allocation leaves PatternCount as
    // it was and no counted slot without a pattern.
    store.slots[store.PatternCount] = std::make_unique<song::Pattern>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++store.PatternCount;
  ClearPattern(t, store.PatternCount - 1);
  return true;
}

bool EnsurePattern(EditorContext& t, int slot) {
  // PatternCount is also the index of the next free slot. With 3 patterns and slot 5 asked for,
  // the loop appends 3, 4 and 5; a slot that already exists costs nothing.
  while (t.song.Patterns.PatternCount <= slot) {
    if (!AllocatePattern(t)) return false;
  }
  return true;
}

void NewSong(EditorContext& t) {
  t.song.Patterns.ReleaseAll();
  t.editor.CurrentPattern = 0;
  AllocatePattern(t);
  t.editor.WorkPattern = t.song.Patterns[0];
  t.editor.CursorOffset = 0;
  t.editor.CursorRow = 0;
  t.editor.CursorSubColumn = 0;
  t.song.RestartPosition = 0;
  // Length 1 with every order entry 0 gives a song of one position that names pattern 0, the one
  // allocated above. Nothing is drawn here, so the screen is left to the caller.
  t.song.SongLength = 1;
  t.song.OrderList.fill(0);
  t.editor.OrderCursor = 0;
  t.editor.BlockState = 0;
}

void StoreWorkPattern(EditorContext& t) {
  if (EnsurePattern(t, t.editor.CurrentPattern)) {
    t.song.Patterns[t.editor.CurrentPattern] = t.editor.WorkPattern;
  }
}

void LoadWorkPattern(EditorContext& t) {
  if (EnsurePattern(t, t.editor.CurrentPattern)) {
    t.editor.WorkPattern = t.song.Patterns[t.editor.CurrentPattern];
  } else {
    t.editor.WorkPattern = song::Pattern{};
  }
}

namespace {
// The load comes first because the view draws its rows from WorkPattern, not from the store. The
// cursor keeps its row across the switch.
void ShowSwitchedPattern(EditorContext& t) {
  LoadWorkPattern(t);
  RedrawPatternView(t, t.editor.CursorRow);
  ShowPatternNumber(t);
  PlaceEditCursor(t);
}
}  // namespace

void SwitchToPattern(EditorContext& t, int n) {
  if (n < 0 || n >= song::kMaxPatterns) return;
  // This must precede the change of CurrentPattern, which names the slot the work copy is written
  // to; done later, the old cells would overwrite pattern n. Switching to the pattern already
  // shown stores and reloads the same cells.
  StoreWorkPattern(t);
  if (!EnsurePattern(t, n)) return;  // out of memory: stay on the pattern shown
  t.editor.CurrentPattern = static_cast<uint16_t>(n);
  ShowSwitchedPattern(t);
}

void PreviousPattern(EditorContext& t) {
  if (t.editor.CurrentPattern > 0) SwitchToPattern(t, t.editor.CurrentPattern - 1);
}

void NextPattern(EditorContext& t) {
  if (t.editor.CurrentPattern >= song::kMaxPatterns - 1) return;
  // Past the last pattern exactly one new, empty pattern is appended.
  SwitchToPattern(t, t.editor.CurrentPattern + 1);
}

}  // namespace fennick::editor
