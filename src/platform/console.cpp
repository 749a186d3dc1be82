// Console output into video memory, with the window, wrap and scroll rules of the PC's text
// console.
#include "platform/console.h"

#include <algorithm>
#include <string>

namespace fennick::platform {

Console::Console(VideoMemory& video, std::function<void()> bell)
    : video_(video), bell_(std::move(bell)) {}

void Console::ConsoleWindow(int x1, int y1, int x2, int y2) {
  // A window that is inverted or leaves the screen changes nothing, not even the cursor.
  if (x1 < 1 || y1 < 1 || x2 > VideoMemory::kColumns || y2 > VideoMemory::kRows || x1 > x2 ||
      y1 > y2) {
    return;
  }
  left_ = x1 - 1;
  top_ = y1 - 1;
  right_ = x2 - 1;
  bottom_ = y2 - 1;
  column_ = 0;
  row_ = 0;
  hidden_ = false;
}

void Console::ConsoleGoto(int column, int row) {
  if (column < 1 || row < 1 || column > right_ - left_ + 1 || row > bottom_ - top_ + 1) return;
  column_ = column - 1;
  row_ = row - 1;
  hidden_ = false;
}

ConsolePosition Console::ConsoleWhere() const { return {column_ + 1, row_ + 1}; }

void Console::SetTextColour(int colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (colour & 0x0F));
}

void Console::SetTextBackground(int colour) {
  // The mask drops bit 3 of the colour, so attribute bit 7 ends up clear: background 1 with text 7
  // gives 0x17.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x0F) | ((colour & 0x07) << 4));
}

void Console::ScrollUp() {
  // Rows are copied from the top down, so each is read before it is overwritten. A one-row window
  // skips the loop and is only blanked.
  for (int r = top_; r < bottom_; ++r) {
    for (int c = left_; c <= right_; ++c) video_.Put(r, c, video_.Get(r + 1, c));
  }
  for (int c = left_; c <= right_; ++c) video_.Put(bottom_, c, Cell{' ', attribute_});
}

void Console::PutOne(uint8_t character) {
  switch (character) {
    case 7:
      if (bell_) bell_();
      return;
    case 13:
      column_ = 0;
      return;
    case 10:
      // row_ counts from the window's top and bottom_ from the screen's, hence the sum. The column
      // stays as it is; only character 13 resets it.
      if (top_ + row_ >= bottom_) {
        ScrollUp();
      } else {
        ++row_;
      }
      return;
    default:
      break;
  }
  PutGlyph(character);
}

void Console::PutGlyph(uint8_t character) {
  video_.Put(top_ + row_, left_ + column_, Cell{character, attribute_});
  // The wrap comes right after the last column is filled, not before the next character, so
  // filling the bottom row scrolls at once and the cursor stays inside the window.
  if (left_ + column_ < right_) {
    ++column_;
    return;
  }
  column_ = 0;
  if (top_ + row_ >= bottom_) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::ConsoleWrite(std::string_view text) {
  hidden_ = false;
  for (char ch : text) PutOne(static_cast<uint8_t>(ch));
}

void Console::WriteGlyphs(std::string_view text) {
  hidden_ = false;
  for (char ch : text) PutGlyph(static_cast<uint8_t>(ch));
}

void Console::ConsoleWrite(long value, int width) {
  std::string digits = std::to_string(value);
  // The signed comparison lets a zero or negative width add nothing; -42 in width 5 gets two
  // spaces.
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  }
  ConsoleWrite(digits);
}

void Console::ConsoleNewLine() {
  PutOne(13);
  PutOne(10);
}

void Console::ConsoleClear() {
  for (int r = top_; r <= bottom_; ++r) {
    for (int c = left_; c <= right_; ++c) video_.Put(r, c, Cell{' ', attribute_});
  }
  column_ = 0;
  row_ = 0;
  hidden_ = false;
}

void Console::HideCursor() { hidden_ = true; }

ScreenCursor Console::HardwareCursor() const {
  // Rows count from 0 here, so kRows is the first row below the screen.
  if (hidden_) return ScreenCursor{VideoMemory::kRows, 0};
  return ScreenCursor{top_ + row_, left_ + column_};
}

}  // namespace fennick::platform
