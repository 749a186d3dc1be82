// The pattern view (not drawn yet; the cursor row moves).
#include "editor/pattern_view.h"

#include "shell/tracker.h"

namespace fennick::editor {

void RedrawPatternView(Tracker&, int) {}
void RowDown(Tracker& t) { t.editor.CursorRow = static_cast<uint16_t>((t.editor.CursorRow + 1) % 64); }
void RowUp(Tracker& t) { t.editor.CursorRow = static_cast<uint16_t>((t.editor.CursorRow + 63) % 64); }

}  // namespace fennick::editor
