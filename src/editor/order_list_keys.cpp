// The order-list mode's keys in words; they follow the key loop of order_list.cpp.
#include "editor/order_list_keys.h"

namespace fennick::editor {

const platform::KeySection& OrderListKeys() {
  namespace key = platform::key;
  using platform::KeyEvent;
  static const platform::KeySection section{"Order list (Alt-O)", {
      {"Up, Down", "the song position one back or on (0..255)", {KeyEvent::Extended(key::kUp), KeyEvent::Extended(key::kDown)}},
      {"Left, Right", "the pattern number stored there one down or up (0..255, no wrap)",
       {KeyEvent::Extended(key::kLeft), KeyEvent::Extended(key::kRight)}},
      {"Esc, Enter", "end the mode; the pattern in the editor stays as it is",
       {KeyEvent::Ascii(key::kEsc), KeyEvent::Ascii(key::kEnter)}},
  }};
  return section;
}

}  // namespace fennick::editor
