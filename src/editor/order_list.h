// Order list, song length and restart editing, and stepping through song positions.
//
// Order-list mode (Alt-O), the cursor on the entry's pattern number (column 22, row 1):
//   Up / Down     song position OrderCursor -1 / +1, within 0..255
//   Left / Right  the pattern number stored at that position -1 / +1, within 0..255, no wrap
//   Esc, Enter    end the mode (an extended key with scan code 27, Alt-], does not)
//   anything else nothing
// The mode changes only OrderCursor and OrderList entries; the pattern in the editor stays.
#pragma once

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

void EditOrderList(EditorContext& t);         // Alt-O
void EnterSongLength(EditorContext& t);       // Alt-E: a number field on row 2; 0 becomes 1
void EnterRestartPosition(EditorContext& t);  // Alt-R: a number field on row 3, stored as entered
// Ctrl-PgDn / Ctrl-PgUp: the song position one on (or back, stopping at 255 / 0) and the
// pattern named there into the editor; a pattern that does not exist yet is made, empty.
void NextSongPosition(EditorContext& t);
void PreviousSongPosition(EditorContext& t);

}  // namespace fennick::editor
