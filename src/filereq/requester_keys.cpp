// The file requester's keys in words; they follow the key loop of file_requester.cpp.
#include "filereq/requester_keys.h"

namespace fennick::filereq {

// Describes the requester's keys as one section of rows, each pairing the key names and their
// effect with the key events they stand for. The section is built on the first call and the same
// object is returned afterwards. Nothing here handles a key, so a change in the key loop has to be
// repeated in these rows by hand.
const platform::KeySection& FileRequesterKeys() {
  namespace key = platform::key;
  using platform::KeyEvent;
  // Rows for typed text and paths have an empty event list, as no single key stands for them. Keys
  // the loop tells apart by scan code are given as Extended, those it knows by character as Ascii.
  // F5 has no case of its own in the loop; it works when a caller passes it as the preview key.
  static const platform::KeySection section{"File requester", {
      {"Up, Down, PgUp, PgDn", "move the highlight; it walks to the middle row, then the list scrolls under it",
       {KeyEvent::Extended(key::kUp), KeyEvent::Extended(key::kDown), KeyEvent::Extended(key::kPgUp),
        KeyEvent::Extended(key::kPgDn)}},
      {"letters, digits, punctuation", "typed into the file line (in upper case); the highlight goes to the first "
                                       "name that is the typed text or sorts after it", {}},
      {"Home, End", "the highlight to the first or the last entry",
       {KeyEvent::Extended(key::kHome), KeyEvent::Extended(key::kEnd)}},
      {"a path (text with a /, or starting with ~)", "typed as it is; Enter goes to that directory or opens that "
                                                     "file, or says it is not found", {}},
      {"F5", "in the instrument maker's load: play the highlighted instrument file", {KeyEvent::Extended(key::kF5)}},
      {"Backspace", "the typed text loses its last character", {KeyEvent::Ascii(key::kBackspace)}},
      {"F3", "a new mask", {KeyEvent::Extended(key::kF3)}},
      {"Enter", "on a directory: into it; on [DRIVES]: the places (/, the home directory, the directory Fennick "
                "was started in, the examples, mounted media); on a file: open it", {KeyEvent::Ascii(key::kEnter)}},
      {"Esc", "close the requester without a file", {KeyEvent::Ascii(key::kEsc)}},
  }};
  // The reference stays valid after the return because the section is static.
  return section;
}

}  // namespace fennick::filereq
