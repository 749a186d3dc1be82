// Code page 437, the character set of the text screen, as Unicode code points, and conversions
// between the two for hosts and tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fennick::platform {

// The Unicode code point shown for a CP437 byte (0 shows as a blank, 1..31 as the PC's glyphs).
char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte for a code point, or '?' when the character set has none.
uint8_t UnicodeToCp437(char32_t codePoint);
// UTF-8 text of a run of CP437 bytes, and the reverse (unknown characters become '?').
std::string Cp437ToUtf8(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t codePoint);
// A file name typed on the screen (CP437) as the name on disk (UTF-8): plain ASCII, control
// codes included, stays as it is; the other bytes become the characters they show.
std::string TypedNameToPath(std::string_view typed);

}  // namespace fennick::platform
