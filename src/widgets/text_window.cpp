// The text-window helpers.
#include "widgets/text_window.h"

#include <algorithm>

#include "platform/keys.h"

namespace fennick::widgets {

using platform::Cell;
using platform::Console;
using platform::VideoMemory;

// Draws windows, frames, an edit line and scroll bars from a few console primitives. A box is a
// FillRect with a frame of single PutCharAt calls over it, and a scroll bar is a shaded track with
// a FillRect thumb placed by the integer arithmetic of ScrollBarThumb. SaveRect and RestoreRect
// bypass the console and copy video memory cells directly. The drawing calls do not put back the
// colours or cursor they change, so a caller sets its own afterwards.
SavedRect SaveRect(const VideoMemory& video, int x1, int y1, int x2, int y2) {
  SavedRect block;
  block.x1 = std::max(x1, 1);
  block.y1 = std::max(y1, 1);
  block.x2 = std::min(x2, VideoMemory::kColumns);
  block.y2 = std::min(y2, VideoMemory::kRows);
  // A rectangle wholly off the screen ends up with crossed edges, as columns 90..95 become 90..80.
  // It stays without cells, and RestoreRect then writes nothing.
  if (block.x1 > block.x2 || block.y1 > block.y2) return block;
  block.cells.reserve(static_cast<size_t>((block.x2 - block.x1 + 1) * (block.y2 - block.y1 + 1)));
  for (int row = block.y1; row <= block.y2; ++row) {
    for (int column = block.x1; column <= block.x2; ++column) {
      block.cells.push_back(video.Get(row - 1, column - 1));
    }
  }
  return block;
}

void RestoreRect(VideoMemory& video, SavedRect& block) {
  size_t i = 0;
  // The cell count bounds both loops, so restoring a block a second time, when it is already
  // empty, changes nothing on the screen.
  for (int row = block.y1; row <= block.y2 && i < block.cells.size(); ++row) {
    for (int column = block.x1; column <= block.x2 && i < block.cells.size(); ++column) {
      video.Put(row - 1, column - 1, block.cells[i++]);
    }
  }
  block.cells.clear();
  block.cells.shrink_to_fit();
}

void PutCharAt(Console& con, int x, int y, uint8_t character, int fg, int bg) {
  con.ConsoleGoto(x, y);
  con.SetTextColour(fg);
  con.SetTextBackground(bg);
  con.ConsoleWrite(static_cast<char>(character));
}

void WriteAt(Console& con, int x, int y, std::string_view text, int fg, int bg) {
  con.ConsoleGoto(x, y);
  con.SetTextColour(fg);
  con.SetTextBackground(bg);
  con.ConsoleWrite(text.substr(0, 255));
}

void FillRect(Console& con, int x1, int y1, int x2, int y2, int colour) {
  // A reversed range such as 5..3 would give a width of -1, which the cast below turns into an
  // enormous string length.
  if (x2 < x1) return;
  const std::string blocks(static_cast<size_t>(x2 - x1 + 1), static_cast<char>(glyph::kSolid));
  for (int row = y1; row <= y2; ++row) {
    con.ConsoleGoto(x1, row);
    // Halving keeps the background within 0..7, as 15 gives 7. The solid glyph covers its cell, so
    // the text colour is what shows.
    con.SetTextBackground(colour / 2);
    con.SetTextColour(colour);
    con.ConsoleWrite(blocks);
  }
}

void DrawFrame(Console& con, int x1, int y1, int x2, int y2, int fg, int bg) {
  PutCharAt(con, x1, y1, glyph::kTopLeft, fg, bg);
  PutCharAt(con, x2, y1, glyph::kTopRight, fg, bg);
  PutCharAt(con, x1, y2, glyph::kBottomLeft, fg, bg);
  PutCharAt(con, x2, y2, glyph::kBottomRight, fg, bg);
  for (int row = y1 + 1; row < y2; ++row) {
    PutCharAt(con, x1, row, glyph::kVertical, fg, bg);
    PutCharAt(con, x2, row, glyph::kVertical, fg, bg);
  }
  for (int column = x1 + 1; column < x2; ++column) {
    PutCharAt(con, column, y1, glyph::kHorizontal, fg, bg);
    PutCharAt(con, column, y2, glyph::kHorizontal, fg, bg);
  }
}

void DrawBox(Console& con, int x1, int y1, int x2, int y2, int fg, int bg) {
  // The fill also covers the border cells, so it has to come before the frame.
  FillRect(con, x1, y1, x2, y2, bg);
  DrawFrame(con, x1, y1, x2, y2, fg, bg);
}

void HideCursor(Console& con) { con.HideCursor(); }

bool EditField(Console& con, platform::Keyboard& keys, int x, int y, std::string& text, int width,
               int fg, int bg) {
  namespace key = platform::key;
  width = std::clamp(width, 1, 255);
  // Positions 1..width of the field are field[0..width-1].
  std::string field = text.substr(0, static_cast<size_t>(width));
  const size_t used = field.find_last_not_of(' ');
  // used counts from 0 and c from 1, hence + 2: for "AB" used is 1 and c is 3, the column after B.
  int c = used == std::string::npos ? 1 : static_cast<int>(used) + 2;
  c = std::min(c, width);
  field.resize(static_cast<size_t>(width), ' ');
  auto at = [&](int position) -> char& { return field[static_cast<size_t>(position - 1)]; };
  auto deleteAt = [&](int position) {
    for (int i = position; i < width; ++i) at(i) = at(i + 1);
    at(width) = ' ';
  };
  auto show = [&] { WriteAt(con, x, y, field, fg, bg); };
  show();
  con.ConsoleGoto(x + c - 1, y);

  bool entered = false;
  for (;;) {
    const platform::KeyEvent k = keys.ReadKey();
    if (!k.IsExtended()) {
      const uint8_t code = k.ascii;
      if (code == key::kEnter) {
        entered = true;
        break;
      }
      if (code == key::kEsc) break;
      if (code >= 32) {
        // Copying starts at the right end so that no character is overwritten before it has moved:
        // with width 4 and c = 2, typing X turns "ABC " into "AXBC". At c = width nothing moves
        // and the last character is replaced.
        for (int i = width - 1; i >= c; --i) at(i + 1) = at(i);
        at(c) = static_cast<char>(code);
        show();
        ++c;
      } else if (code == key::kBackspace) {
        --c;
        if (c == 0) {
          c = 1;
        } else {
          deleteAt(c);
          show();
        }
      }
    } else if (k.scan == key::kLeft) {
      c = std::max(c - 1, 1);
    } else if (k.scan == key::kRight) {
      ++c;
    } else if (k.scan == key::kDel) {
      deleteAt(c);
      show();
    }
    // Typing or Right can leave c at width + 1; without this limit the next insertion would write
    // past the end of field.
    c = std::min(c, width);
    con.ConsoleGoto(x + c - 1, y);
  }
  const size_t last = field.find_last_not_of(' ');
  field.resize(last == std::string::npos ? 0 : last + 1);
  // Esc arrives here too, so a caller that wants to discard the edits must keep its own copy of
  // the text.
  text = std::move(field);
  return entered;
}

int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // The denominator must not be zero. Flooring makes the remainder non-negative, so one test
  // serves both signs: 5/2 has q = 2 and stays 2, 3/2 has q = 1 and becomes 2, and -3/2 floors to
  // -2 and stays there.
  int64_t q = numerator / denominator;
  int64_t r = numerator % denominator;
  if (r < 0) {  // floor division
    --q;
    r += denominator;
  }
  if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) ++q;
  return q;
}

ScrollThumb ScrollBarThumb(int span, int position, int total, int visible) {
  if (span <= 0) return {};
  if (total <= 0) return {0, span};
  // With span 20, total 100 and visible 21 the length is 420/100, rounded to 4. Position 40 then
  // starts the thumb at 16 * 40 / 79, rounded to 8, and the last position, 79, at 16, so it ends
  // on the bottom row.
  const int64_t roundedL = RoundHalfEven(int64_t{span} * visible, total);
  ScrollThumb thumb;
  thumb.length = static_cast<int>(std::min<int64_t>(roundedL, span));
  // Equal counts would divide by zero. With fewer entries than rows the divisor is negative, which
  // RoundHalfEven accepts, and the clamp below brings the start back onto the track.
  if (total != visible) {
    thumb.start = static_cast<int>(
        RoundHalfEven((int64_t{span} - roundedL) * position, int64_t{total} - visible));
  }
  thumb.start = std::clamp(thumb.start, 0, span - thumb.length);
  return thumb;
}

void ScrollBar(Console& con, int x, int y1, int x2, int y2, int position, int total, int visible) {
  for (int row = y1; row <= y2; ++row) PutCharAt(con, x, row, glyph::kShade, 7, 0);
  const ScrollThumb thumb = ScrollBarThumb(y2 - y1, position, total, visible);
  // The length counts rows beyond the first, so a thumb of length 0 still paints one row.
  FillRect(con, x, y1 + thumb.start, x2, y1 + thumb.start + thumb.length, 15);
}

}  // namespace fennick::widgets
