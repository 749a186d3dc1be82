// Composing the window title and the sequences that carry it.
#include "host/terminal/window_title.h"

#include <cstdint>

namespace fennick::host {
namespace {

constexpr std::string_view kSaveTitle = "\x1b[22;0t";
constexpr std::string_view kRestoreTitle = "\x1b[23;0t";
// OSC 2 sets the window title; the string ends at BEL.
constexpr std::string_view kSetTitle = "\x1b]2;";
constexpr std::string_view kEndTitle = "\x07";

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

std::string SafeText(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = Utf8Length(text, i);
    std::string_view piece = n ? text.substr(i, n) : std::string_view("?");
    uint8_t b = static_cast<uint8_t>(text[i]);
    // C0 controls and DEL, and C1 controls (U+0080..U+009F, C2 80..C2 9F in UTF-8).
    bool control = b < 0x20 || b == 0x7F || (n == 2 && b == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0);
    if (control) piece = "?";
    if (out.size() + piece.size() > kMaxDocumentBytes) break;
    out += piece;
    i += n ? n : 1;
  }
  return out;
}

}  // namespace

std::string ComposeWindowTitle(std::string_view document, bool editMode) {
  std::string title = "fennick";
  if (editMode) title += " [EDIT]";
  std::string text = SafeText(document);
  if (!text.empty()) title += " \xe2\x80\x94 " + text;  // an em dash
  return title;
}

std::string WindowTitle::Enter() {
  shown_ = false;
  return supported_ ? std::string(kSaveTitle) : std::string();
}

std::string WindowTitle::Show(std::string_view document, bool editMode) {
  if (!supported_) return {};
  std::string title = ComposeWindowTitle(document, editMode);
  if (shown_ && title == title_) return {};
  shown_ = true;
  title_ = title;
  return std::string(kSetTitle) + title + std::string(kEndTitle);
}

std::string WindowTitle::Leave() const {
  if (!supported_) return {};
  return std::string(kSetTitle) + std::string(kEndTitle) + std::string(kRestoreTitle);
}

}  // namespace fennick::host
