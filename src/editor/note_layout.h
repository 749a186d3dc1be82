// Where the note keys sit on the user's keyboard: a setting of the run, chosen on the command
// line, that NoteForKey reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fennick::editor {

enum class NoteLayout : uint8_t {
  // The lower row starts at C-1 with y, the key left of x on a German keyboard: letters are
  // looked up with y and z exchanged.
  Qwertz,
  // The same keys in their US places: the lower row starts with z, and A-2 is y.
  Qwerty,
};

// "qwertz" or "qwerty".
std::optional<NoteLayout> NoteLayoutNamed(std::string_view name);
std::string_view NameOf(NoteLayout layout);

}  // namespace fennick::editor
