// Cell editing and the note keyboard: notes from the computer keyboard, the digit fields, the
// cursor moves and the octave shift.
//
// The note keyboard (octave shift off; Shift-F1 adds 12, and notes above B-3 give none):
//   y s x d c v g b h n j m , l . ; /   C-1 C#1 D-1 ... B-1 C-2 C#2 D-2 D#2 E-2
//   q 2 w 3 e r 5 t 6 z 7 u i 9 o 0 p [ = ]   C-2 C#2 D-2 ... B-2 C-3 ... G-3
// Letters are looked up with y and z exchanged, so that the bottom row starts with y; with the
// US layout (NoteLayout::Qwerty) they are not, and the bottom row starts with z.
// Upper-case letters give no note. With edit mode off a note key only sounds the note on the
// cursor's channel; with it on, the note and the current instrument go into the cell and the
// cursor moves a row down.
//
// The digit fields take 0-9 and letters (either case): instrument A-V (10..31, then a row
// down), effect and both parameter digits A-F (10..15, the cursor stays).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/note_layout.h"
#include "song/song.h"

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

// The base note of each letter a..z, before the y/z exchange.
inline constexpr std::array<uint8_t, 26> LetterNoteTable = {
    0, 8, 5, 4, 17, 0, 7, 9, 25, 11, 0, 14, 12, 10, 27, 29, 13, 18, 2, 20, 24, 6, 15, 3, 22, 1};

// The note (1..36) a key plays with the current octave shift and layout, or 0 for a key without
// a note.
int NoteForKey(const EditorContext& t, uint8_t key);
int NoteForKey(NoteLayout layout, int octaveShift, uint8_t key);
// The editing actions of the main loop, each given the key that was typed.
// Where a song with instruments that sound is found, as the first-note hint names it.
inline constexpr std::string_view kTemplateSong = "examples/template.fnk";
// Carrier attack rate 0 or carrier level 63: a note of it is never heard.
bool InstrumentCannotSound(const song::Instrument& bytes);

void PreviewNote(EditorContext& t, uint8_t key);     // edit mode off: sounds the note of the key
// Edit mode on, note field. The first note of a run entered with an instrument that cannot
// sound says on the message line where a sound comes from.
void EnterNote(EditorContext& t, uint8_t key);
void EnterCellDigit(EditorContext& t, uint8_t key);  // edit mode on, fields 1..4
void ClearCell(EditorContext& t);       // Del, in either edit mode
// Cursor moves; each ends with the hardware cursor on the edit position.
void CursorNextChannel(EditorContext& t);      // Tab: same field, next channel (8 wraps to 0)
void CursorPreviousChannel(EditorContext& t);  // Shift-Tab: same field, previous channel
void CursorLeft(EditorContext& t);             // one field left; channel 0's note wraps to channel 8
void CursorRight(EditorContext& t);            // one field right; channel 8's last digit wraps to 0
void JumpToRow(EditorContext& t, int row);     // F5..F9: rows 0, 16, 32, 48, 63
void NextInstrument(EditorContext& t);         // +, up to 31
void PreviousInstrument(EditorContext& t);     // -, down to 1
void ToggleOctaveShift(EditorContext& t);      // Shift-F1: 0 and 12 alternate
void ToggleMarkFourthRows(EditorContext& t);   // Ctrl-F1

}  // namespace fennick::editor
