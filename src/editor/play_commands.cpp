// Playback started from the editor.
#include "editor/play_commands.h"

#include "editor/editor_context.h"
#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "replay/sequencer.h"

namespace fennick::editor {

namespace {
void PlaySongFrom(EditorContext& t, uint16_t row) {
  StoreWorkPattern(t);
  replay::PlaySong(t, t.editor.OrderCursor, row);
  // The editor stays on the pattern last played; one the store did not hold is created empty, as
  // a switch to it would.
  LoadWorkPattern(t);
  RedrawPatternView(t, t.editor.CursorRow);
}
}  // namespace

void PlaySongFromPosition(EditorContext& t) { PlaySongFrom(t, 0); }

void PlaySongFromCursorRow(EditorContext& t) { PlaySongFrom(t, t.editor.CursorRow); }

void PlayCurrentPattern(EditorContext& t) {
  StoreWorkPattern(t);
  replay::PlayPatternRepeatedly(t, t.editor.CurrentPattern);
  RedrawPatternView(t, t.editor.CursorRow);
}

}  // namespace fennick::editor
