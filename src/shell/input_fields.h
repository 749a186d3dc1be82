// The shared input fields: one line of text, and a decimal number up to a maximum.
#pragma once

#include <cstdint>
#include <string>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// Edits `text` at the cursor, at most `maxLength` characters, accepting character codes
// `lowest`..`highest`. True on Enter, false on Esc.
bool LineInput(Tracker& t, std::string& text, int maxLength, uint8_t lowest, uint8_t highest);
// A decimal value 0..255 at the cursor, clamped to `maximum`; Esc keeps the old value.
bool NumberInput(Tracker& t, uint8_t& value, int maximum);

}  // namespace fennick::shell
