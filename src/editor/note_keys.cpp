// The keys of the notes, worked out from NoteForKey itself so that there is one key map.
#include "editor/note_keys.h"

#include "editor/cell_editing.h"
#include "editor/editor_context.h"

namespace fennick::editor {

NoteKeys KeysOfNotes(NoteLayout layout, int octaveShift) {
  NoteKeys keys{};
  // Downwards, so that the lowest code that plays a note is the one left in its place.
  for (int code = 127; code > 0; --code) {
    const int note = NoteForKey(layout, octaveShift, static_cast<uint8_t>(code));
    if (note > 0) keys[static_cast<size_t>(note - 1)] = static_cast<uint8_t>(code);
  }
  return keys;
}

void PublishNoteKeys(EditorContext& t) {
  const NoteKeys keys = KeysOfNotes(t.editor.KeyLayout, t.editor.OctaveShift);
  t.machine.HostSide().SetNoteKeys(keys);
}

}  // namespace fennick::editor
