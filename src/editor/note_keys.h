// Which key plays which note, as the program tells its host: a host that plays notes from
// somewhere else (a MIDI keyboard) turns them into these keys, so they take the same way as a
// typed note key and follow the octave shift and the layout in force.
#pragma once

#include <array>
#include <cstdint>

#include "editor/note_layout.h"
#include "song/song.h"

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

// [n - 1] is the key that plays note n (1..36) with this layout and octave shift, 0 where none
// does. Where two keys play a note (C-2 to E-2 with the shift off) it is the lower character
// code: ',' rather than 'q'.
using NoteKeys = std::array<uint8_t, song::kNoteCount>;
NoteKeys KeysOfNotes(NoteLayout layout, int octaveShift);

// Tells the host the keys of the notes as they are now; called at start-up and whenever the
// octave shift changes.
void PublishNoteKeys(EditorContext& t);

}  // namespace fennick::editor
