// The console: a window on text video memory with a cursor and text colours, through which the
// program writes its screens. Positions are 1-based within the window; (1,1)-(80,25) is the whole
// screen. Attribute of later writes = text colour + 16 x background.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/host.h"
#include "platform/video_memory.h"

namespace fennick::platform {

struct ConsolePosition {
  int column = 1;
  int row = 1;
  friend bool operator==(const ConsolePosition&, const ConsolePosition&) = default;
};

class Console {
 public:
  Console(VideoMemory& video, std::function<void()> bell);

  void ConsoleWindow(int x1, int y1, int x2, int y2);
  // Moves the cursor to (column, row) of the window; a position outside the window is ignored.
  void ConsoleGoto(int column, int row);
  ConsolePosition ConsoleWhere() const;
  void SetTextColour(int colour);       // 0..15
  void SetTextBackground(int colour);   // 0..7
  uint8_t TextAttribute() const { return attribute_; }

  // Text is code page 437 bytes. Character 7 writes nothing and rings the bell. Past the
  // window's last column the cursor goes to the start of the next row; past its last row the
  // window scrolls up one line.
  void ConsoleWrite(std::string_view text);
  void ConsoleWrite(char character) { ConsoleWrite(std::string_view(&character, 1)); }
  // Text from outside the program (typed names, names from files): every byte shows as its
  // glyph, so a bell, line feed or carriage return in it neither rings nor moves the cursor.
  void WriteGlyphs(std::string_view text);
  // A decimal number right-aligned in `width` columns (wider numbers take the room they need).
  void ConsoleWrite(long value, int width);
  void ConsoleNewLine();
  void ConsoleClear();
  // Moves the hardware cursor just below row 25 until the next ConsoleGoto.
  void HideCursor();

  // Where the hardware cursor is on the whole screen, for the host.
  ScreenCursor HardwareCursor() const;

 private:
  void PutOne(uint8_t character);
  void PutGlyph(uint8_t character);
  void ScrollUp();

  VideoMemory& video_;
  std::function<void()> bell_;
  int left_ = 0, top_ = 0, right_ = VideoMemory::kColumns - 1, bottom_ = VideoMemory::kRows - 1;
  int column_ = 0, row_ = 0;  // 0-based, relative to the window
  bool hidden_ = false;
  uint8_t attribute_ = 7;
};

}  // namespace fennick::platform
