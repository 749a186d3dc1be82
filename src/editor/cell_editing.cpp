// Cell editing (not available yet; the settings toggle).
#include "editor/cell_editing.h"

#include "editor/pattern_view.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"

namespace fennick::editor {

int NoteForKey(const Tracker&, uint8_t) { return 0; }
void PreviewNote(Tracker&) {}
void EnterNote(Tracker&) {}
void EnterCellDigit(Tracker&) {}
void ClearCell(Tracker&) {}
void CursorNextChannel(Tracker&) {}
void CursorPreviousChannel(Tracker&) {}
void CursorLeft(Tracker&) {}
void CursorRight(Tracker&) {}
void JumpToRow(Tracker& t, int row) {
  t.editor.CursorRow = static_cast<uint16_t>(row);
  RedrawPatternView(t, row);
}
void NextInstrument(Tracker& t) {
  if (t.editor.CurrentInstrument < 31) ++t.editor.CurrentInstrument;
}
void PreviousInstrument(Tracker& t) {
  if (t.editor.CurrentInstrument > 1) --t.editor.CurrentInstrument;
}
void ToggleOctaveShift(Tracker& t) { t.editor.OctaveShift ^= 12; }
void ToggleMarkFourthRows(Tracker& t) { t.editor.MarkFourthRows = !t.editor.MarkFourthRows; }

}  // namespace fennick::editor
