// Showing outside text safely on a terminal.
#include "text/printable.h"

#include <cstdint>

namespace fennick::text {
namespace {

// Length of the UTF-8 character at `s[i]`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  size_t length;
  uint8_t low = 0x80, high = 0xBF;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // overlong forms
    if (b == 0xED) high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    uint8_t c = byte(i + k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string Printable(std::string_view text, size_t maxBytes) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = Utf8Length(text, i);
    std::string_view piece = n ? text.substr(i, n) : std::string_view("?");
    uint8_t b = static_cast<uint8_t>(text[i]);
    // C0 controls and DEL, and C1 controls (U+0080..U+009F, C2 80..C2 9F in UTF-8).
    bool control = b < 0x20 || b == 0x7F || (n == 2 && b == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0);
    if (control) piece = "?";
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += n ? n : 1;
  }
  return out;
}

void PrintLine(std::FILE* out, std::string_view line) {
  std::string shown = Printable(line);
  shown += '\n';
  std::fwrite(shown.data(), 1, shown.size(), out);
  std::fflush(out);
}

}  // namespace fennick::text
