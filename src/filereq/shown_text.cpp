// Names and sizes as the requester shows them.
#include "filereq/shown_text.h"

#include "platform/cp437.h"

namespace fennick::filereq {

std::string ScreenText(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, c = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, c = lead & 0x07, lowest = 0x10000;
    } else {
      out += kSubstitute;  // a continuation byte without its lead, or no lead byte at all
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= static_cast<size_t>(extra) && i + k < name.size(); ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    if (k <= static_cast<size_t>(extra) || c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += kSubstitute;  // a cut or overlong sequence: one mark for its lead byte
      ++i;
      continue;
    }
    i += k;
    if (c < 0x20 || c == 0x7F) {
      out += kSubstitute;  // control codes would move the console's cursor or ring its bell
    } else {
      out += static_cast<char>(platform::UnicodeToCp437(c));
    }
  }
  return out;
}

std::string FitKeepingStart(std::string_view shown, size_t width) {
  if (shown.size() <= width) return std::string(shown);
  if (width == 0) return {};
  std::string out(shown.substr(0, width - 1));
  out += kCutAtEnd;
  return out;
}

std::string FitKeepingEnd(std::string_view shown, size_t width) {
  if (shown.size() <= width) return std::string(shown);
  if (width == 0) return {};
  std::string out(1, kCutAtStart);
  out += shown.substr(shown.size() - (width - 1));
  return out;
}

std::string SizeText(uint64_t size) {
  static constexpr char kUnits[] = "KMGTPE";
  std::string digits = std::to_string(size);
  for (int unit = 0; digits.size() > 10; ++unit) {
    size /= 1024;
    digits = std::to_string(size) + kUnits[unit];
  }
  return digits;
}

}  // namespace fennick::filereq
