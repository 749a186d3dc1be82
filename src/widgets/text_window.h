// Text-window helpers: saving and restoring a screen rectangle, writing in given colours, solid
// rectangles, single-line frames and boxes, hiding the hardware cursor, a one-line edit field
// and a vertical scroll bar.
//
// Everything except SaveRect/RestoreRect goes through the console, so positions are 1-based and
// relative to the console window in force (a position outside it is ignored, as the console
// ignores it). SaveRect/RestoreRect work on video memory in whole-screen positions (columns
// 1..80, rows 1..25) and cost no console output. Colours are the console's: text 0..15 (0
// black, 1 blue, 7 light grey, 15 white), background 0..7.
//
// EditField(x, y, text, width, fg, bg) edits text in place on one line; c is the cursor's
// position in the field, 1..width:
//   on entry      text longer than width is cut to width; the field shows text padded with
//                 blanks to width; c := length of text without trailing blanks + 1, but at most
//                 width
//   32..255       inserted at c: characters c..width-1 move one place right, the one at width
//                 falls off; c + 1
//   Backspace     c - 1; at c = 0 nothing is deleted and c := 1; otherwise the character at c
//                 is deleted (c + 1..width move left, a blank comes in at width)
//   Left, Right   c - 1 (at least 1), c + 1 (past the text, up to width)
//   Del           the character at c is deleted as by Backspace, c stays
//   Enter         true; Esc false; in both cases text keeps the edits, trailing blanks cut
//   anything else ignored (an extended key is read whole)
//   after each key c := at most width, and the console cursor stands on column x + c - 1
//
// ScrollBar(x, y1, x2, y2, position, total, visible): the track, code 176 in light grey on
// black on column x, rows y1..y2; with span = y2 - y1, in exact arithmetic
//   L = span / total * visible
//   P = 0 when total = visible, else (span - round(L)) / (total - visible) * position
//   a white thumb (FillRect colour 15) over columns x..x2, rows y1 + round(P) .. y1 + round(P)
//   + min(round(L), span)
// rounding to the nearest whole number, halves to the even neighbour. The fractions are kept
// exact, so a half is always a half (binary floating point makes 6 / 188 * 47 fall just short
// of 1.5, and 195 entries at top 48 would then round the other way).
// A thumb that would leave the track (a position past the end, fewer entries than rows) is
// moved back onto it; total 0 draws the thumb over the whole track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "platform/video_memory.h"

namespace fennick::widgets {

// Cells of a screen rectangle as video memory holds them, row by row, left to right.
struct SavedRect {
  int x1 = 1, y1 = 1, x2 = 0, y2 = 0;  // whole-screen columns and rows, clipped to the screen
  std::vector<platform::Cell> cells;
};

SavedRect SaveRect(const platform::VideoMemory& video, int x1, int y1, int x2, int y2);
// Puts the cells back where they were taken from and empties the block.
void RestoreRect(platform::VideoMemory& video, SavedRect& block);

// Character codes the text-window drawing uses (code page 437).
namespace glyph {
constexpr uint8_t kSolid = 219, kShade = 176;
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kVertical = 179, kHorizontal = 196;
}  // namespace glyph

void PutCharAt(platform::Console& con, int x, int y, uint8_t character, int fg, int bg);
// Up to 255 characters of text (code page 437) from (x, y).
void WriteAt(platform::Console& con, int x, int y, std::string_view text, int fg, int bg);
// Solid blocks showing `colour` (text colour colour, background colour div 2).
void FillRect(platform::Console& con, int x1, int y1, int x2, int y2, int colour);
void DrawFrame(platform::Console& con, int x1, int y1, int x2, int y2, int fg, int bg);
// FillRect in bg, then the frame in fg on bg.
void DrawBox(platform::Console& con, int x1, int y1, int x2, int y2, int fg, int bg);
// The hardware cursor below the visible screen until the next cursor positioning.
void HideCursor(platform::Console& con);

bool EditField(platform::Console& con, platform::Keyboard& keys, int x, int y, std::string& text,
               int width, int fg, int bg);

// The thumb of a scroll bar over a track of span + 1 rows: its first row (0-based from the top
// of the track) and its length in rows beyond the first.
struct ScrollThumb {
  int start = 0;
  int length = 0;
  friend bool operator==(const ScrollThumb&, const ScrollThumb&) = default;
};
ScrollThumb ScrollBarThumb(int span, int position, int total, int visible);
void ScrollBar(platform::Console& con, int x, int y1, int x2, int y2, int position, int total,
               int visible);

// The nearest whole number to numerator / denominator, halves to the even neighbour.
int64_t RoundHalfEven(int64_t numerator, int64_t denominator);

}  // namespace fennick::widgets
