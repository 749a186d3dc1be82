// The shared input fields: one line of text, and a decimal number up to a maximum. Both work in
// place at the console cursor, in the caller's colours, and run until Enter or Esc.
//
// LineInput(text, maxLength, lowest, highest) — a field of maxLength columns at the cursor:
//   on entry      the field is blanked and starts empty; the incoming text is neither shown nor
//                 edited; the cursor stands on column 1 of the field (position p = 1)
//   lowest..highest  (unsigned) stored at p and shown; p advances, except in the last column,
//                 where the cursor stays on the character just written: the next one replaces it
//   Backspace     at p = 1 nothing; otherwise the character left of the cursor is removed and
//                 blanked and the cursor moves onto its column; in a full field (a character in
//                 the last column) the last character is removed and the cursor stays
//   Enter         true; text := what was typed (up to p-1, or the whole field when it is full)
//   Esc           false; text is unchanged and the typed characters stay on the screen
//   extended key  (0 + scan code) ignored, both codes consumed
//   anything else ignored
//
// NumberInput(value, maximum) — a field as wide as maximum has digits (1 for 0..9, 2 for
// 10..99, 3 for 100..255) at the cursor, digits only, through LineInput:
//   digits, Enter the typed number (0..999), reduced to maximum when it is larger
//   Enter on an empty field   beep (the bell character), the field is blanked and asked again
//   Esc           the old value, reduced to maximum when it is larger
//   on return     value is written right-aligned into the field
#pragma once

#include <cstdint>
#include <string>

namespace fennick::platform {
class Machine;
}

namespace fennick::widgets {

// `text` is code page 437 bytes. True on Enter, false on Esc.
bool LineInput(platform::Machine& t, std::string& text, int maxLength, uint8_t lowest, uint8_t highest);
// True when a number was entered, false after Esc (the value kept, within the maximum).
bool NumberInput(platform::Machine& t, uint8_t& value, uint8_t maximum);

}  // namespace fennick::widgets
