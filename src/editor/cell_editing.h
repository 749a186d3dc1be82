// Cell editing and the note keyboard: notes from the computer keyboard, the digit fields, the
// cursor moves and the octave shift.
#pragma once

#include <cstdint>

namespace fennick {
struct Tracker;
}

namespace fennick::editor {

// The note (1..36) a key plays with the current octave shift, or 0 for a key without a note.
int NoteForKey(const Tracker& t, uint8_t key);
void PreviewNote(Tracker& t);     // edit mode off: sounds the note of LastKey
void EnterNote(Tracker& t);       // edit mode on, note field
void EnterCellDigit(Tracker& t);  // edit mode on, fields 1..4
void ClearCell(Tracker& t);       // Del
void CursorNextChannel(Tracker& t);      // Tab
void CursorPreviousChannel(Tracker& t);  // Shift-Tab
void CursorLeft(Tracker& t);
void CursorRight(Tracker& t);
void JumpToRow(Tracker& t, int row);     // F5..F9
void NextInstrument(Tracker& t);         // +
void PreviousInstrument(Tracker& t);     // -
void ToggleOctaveShift(Tracker& t);      // Shift-F1
void ToggleMarkFourthRows(Tracker& t);   // Ctrl-F1

}  // namespace fennick::editor
