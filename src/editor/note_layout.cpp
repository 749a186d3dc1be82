// The names of the note key layouts, as the command line takes them.
#include "editor/note_layout.h"

namespace fennick::editor {

std::optional<NoteLayout> NoteLayoutNamed(std::string_view name) {
  if (name == "qwertz") return NoteLayout::Qwertz;
  if (name == "qwerty") return NoteLayout::Qwerty;
  return std::nullopt;
}

std::string_view NameOf(NoteLayout layout) {
  return layout == NoteLayout::Qwerty ? "qwerty" : "qwertz";
}

}  // namespace fennick::editor
