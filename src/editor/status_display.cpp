// The editor's status values in the header.
#include "editor/status_display.h"

#include <string>

#include "editor/editor_context.h"
#include "editor/pattern_view.h"
#include "song/song.h"

namespace fennick::editor {

// The position is printed as it stands, but the list lookup wraps it at kOrderLength, so the index
// stays inside the order list.
void ShowOrderPosition(EditorContext& t) {
  auto& con = t.Con();
  const uint16_t position = t.editor.OrderCursor;
  con.ConsoleGoto(18, 1);
  con.ConsoleWrite(static_cast<long>(position), 3);
  con.ConsoleGoto(22, 1);
  con.ConsoleWrite(static_cast<long>(t.song.OrderList[position % song::kOrderLength]), 3);
}

void ShowInstrument(EditorContext& t) {
  auto& con = t.Con();
  const int number = t.editor.CurrentInstrument;
  con.ConsoleGoto(13, 5);
  con.ConsoleWrite(static_cast<long>(number), 2);
  con.ConsoleGoto(17, 5);
  // Always sixteen cells, so that a short name from a file cannot leave the template's
  // placeholders behind.
  std::string cells(16, ' ');
  // A number outside 1..kInstrumentCount has no name to look up, and sixteen blanks are written.
  if (number >= 1 && number <= song::kInstrumentCount) {
    std::string_view name = t.song.NameNumber(number).Text();
    // Both lengths are cut to sixteen: a name of 20 characters shows its first 16, and one of 5
    // leaves 11 blanks after it.
    cells.replace(0, std::min(name.size(), cells.size()), name.substr(0, cells.size()));
  }
  con.WriteGlyphs(cells);
}

void ShowPatternNumber(EditorContext& t) {
  auto& con = t.Con();
  // The mask keeps both glyph indexes within 0..15. Pattern 26 gives indexes 1 and 10, its two
  // hexadecimal digits.
  const unsigned pattern = t.editor.CurrentPattern & 0xFF;
  con.ConsoleGoto(4, 6);
  con.ConsoleWrite(song::DigitGlyphs[pattern / 16]);
  con.ConsoleWrite(song::DigitGlyphs[pattern % 16]);
}

void ShowShiftIndicator(EditorContext& t) {
  auto& con = t.Con();
  con.ConsoleGoto(57, 5);
  // The blank text is as long as the word, so it erases it completely.
  con.ConsoleWrite(t.editor.OctaveShift == 12 ? "SHIFT" : "     ");
  PlaceEditCursor(t);
}

// CursorOffset counts from screen column 8: offset 0 is column 8.
void PlaceEditCursor(EditorContext& t) { t.Con().ConsoleGoto(t.editor.CursorOffset + 8, 16); }

void ParkCursor(EditorContext& t) { t.Con().ConsoleGoto(80, 24); }

}  // namespace fennick::editor
