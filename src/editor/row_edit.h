// Editing whole rows and the marked block: inserting and removing a row in one channel or in all
// nine, cutting the block, and transposing notes.
//
//   InsertRow      an empty cell at the cursor's row; the rows below move down and row 63's
//                  cell falls off the pattern. The cursor stays.
//   DeleteRow      the cell at the cursor's row goes; the rows below move up and row 63 becomes
//                  empty. The cursor stays.
//   CutBlock       the block end marked and copied as F3 does; when that copied a block, its
//                  cells are then cleared.
//   TransposeNotes the notes (1..36) of the block ready to paste, or, with none ready, of the
//                  cursor's channel in the whole pattern, moved by a number of semitones. If one
//                  of them would leave C-1..B-3 nothing changes and the prompt line says which.
//                  Empty cells, and notes a damaged file brought beyond B-3, are left alone.
#pragma once

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

void InsertRow(EditorContext& t, bool allChannels);
void DeleteRow(EditorContext& t, bool allChannels);
void CutBlock(EditorContext& t);
// True when the notes were moved (or there were none to move).
bool TransposeNotes(EditorContext& t, int semitones);

}  // namespace fennick::editor
