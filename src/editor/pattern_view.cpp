// The pattern view's line forms, colours and scrolling.
#include "editor/pattern_view.h"

#include <string>
#include <string_view>

#include "editor/block.h"
#include "editor/status_display.h"
#include "editor/editor_context.h"
#include "song/song.h"

namespace fennick::editor {

namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kCyan = 3;
constexpr int kLightGrey = 7;
constexpr int kMagenta = 5;
constexpr int kLightBlue = 9;
constexpr int kWhite = 15;

// These are single bytes of code page 437, one for each screen column.
constexpr char kDoubleLine = '\xBA';  // ║
constexpr char kSingleLine = '\xB3';  // │
constexpr char kFullBlock = '\xDB';   // █

// Values only a loaded file can hold (a note above 36, a digit field above 31) have no entry
// in NoteNames or DigitGlyphs; they show as question marks, keeping the line's width.
std::string_view NoteText(uint8_t note) {
  if (note == 0) return "---";
  if (note > song::kNoteCount) return "???";
  return song::NoteNames[note];
}

bool InPattern(int row) { return row >= 0 && row < song::kRows; }

// The cell's five fields; with `colours` each in its colour (the background left as it is).
void WriteCell(platform::Console& con, const song::PatternCell& cell, bool colours) {
  // A cell takes seven columns, three for the note and one for each digit field, which is the
  // width DrawEmptyRow leaves blank for a channel.
  if (colours) con.SetTextColour(cell.note != 0 ? kLightBlue : kBlue);
  con.ConsoleWrite(NoteText(cell.note));
  if (colours) con.SetTextColour(cell.instrument != 0 ? kLightBlue : kBlue);
  con.ConsoleWrite(song::CellGlyph(cell.instrument));
  if (colours) {
    // The effect and its two parameter digits share one colour, so effect 0 with parameters 3 and
    // 7 is shown as set, and only three zeros are dim.
    const bool effect = (cell.effect | cell.paramHigh | cell.paramLow) != 0;
    con.SetTextColour(effect ? kLightBlue : kBlue);
  }
  con.ConsoleWrite(song::CellGlyph(cell.effect));
  con.ConsoleWrite(song::CellGlyph(cell.paramHigh));
  con.ConsoleWrite(song::CellGlyph(cell.paramLow));
}

// A cell of the marked block: white text (light grey where a field is empty) on magenta, which
// stands out from both the black rows and the cyan beat rows, and from the cursor row.
void WriteBlockCell(platform::Console& con, const song::PatternCell& cell) {
  con.SetTextBackground(kMagenta);
  con.SetTextColour(cell.note != 0 ? kWhite : kLightGrey);
  con.ConsoleWrite(NoteText(cell.note));
  con.SetTextColour(cell.instrument != 0 ? kWhite : kLightGrey);
  con.ConsoleWrite(song::CellGlyph(cell.instrument));
  const bool effect = (cell.effect | cell.paramHigh | cell.paramLow) != 0;
  con.SetTextColour(effect ? kWhite : kLightGrey);
  con.ConsoleWrite(song::CellGlyph(cell.effect));
  con.ConsoleWrite(song::CellGlyph(cell.paramHigh));
  con.ConsoleWrite(song::CellGlyph(cell.paramLow));
}

// Screen rows 1..25 as video memory's 0-based rows.
void CopyScreenRow(EditorContext& t, int from, int to) { t.Video().CopyRow(from - 1, to - 1); }

}  // namespace

void RedrawPatternView(EditorContext& t, int row) {
  for (int k = 1; k <= 19; ++k) {
    // At k = 10 this gives n = row on screen row 16. With row 0 the nine lines above get -9 to -1
    // and are drawn empty; with row 63 the nine lines below get 64 to 72.
    const int n = row - 10 + k;
    const int screenRow = 6 + k;
    if (n < 0) {
      DrawEmptyRow(t, screenRow);
    } else if (screenRow == kCursorScreenRow) {
      DrawCursorRow(t, n);
    } else if (n >= song::kRows) {
      DrawEmptyRow(t, screenRow);
    } else {
      DrawPatternRow(t, n, screenRow);
    }
  }
  PlaceEditCursor(t);
}

void DrawPatternRow(EditorContext& t, int row, int screenRow) {
  if (!InPattern(row)) {
    DrawEmptyRow(t, screenRow);
    return;
  }
  auto& con = t.Con();
  con.ConsoleGoto(1, screenRow);
  con.ConsoleWrite(' ');
  con.SetTextColour(kLightGrey);
  const int background = t.editor.MarkFourthRows && row % 4 == 0 ? kCyan : kBlack;
  if (background != kBlack) con.SetTextBackground(background);
  con.ConsoleWrite(kDoubleLine);
  con.SetTextColour(kLightBlue);
  con.ConsoleWrite(static_cast<long>(row), 3);
  con.SetTextColour(kLightGrey);
  con.ConsoleWrite(' ');
  con.ConsoleWrite(kDoubleLine);
  for (int channel = 0; channel < song::kChannels; ++channel) {
    if (DrawnInBlock(t.editor, row, channel)) {
      WriteBlockCell(con, t.editor.WorkPattern.At(row, channel));
      con.SetTextBackground(background);
    } else {
      WriteCell(con, t.editor.WorkPattern.At(row, channel), true);
    }
    con.SetTextColour(kLightGrey);
    if (channel < song::kChannels - 1) con.ConsoleWrite(kSingleLine);
  }
  con.ConsoleWrite(kDoubleLine);
  con.SetTextBackground(kBlack);
}

void DrawCursorRow(EditorContext& t, int row) {
  auto& con = t.Con();
  con.ConsoleGoto(1, kCursorScreenRow);
  con.SetTextColour(kBlack);
  con.SetTextBackground(kLightGrey);
  con.ConsoleWrite(kFullBlock);
  con.ConsoleWrite(' ');
  if (InPattern(row)) {
    con.ConsoleWrite(static_cast<long>(row), 3);
    con.ConsoleWrite("  ");
    for (int channel = 0; channel < song::kChannels; ++channel) {
      if (DrawnInBlock(t.editor, row, channel)) {
        WriteBlockCell(con, t.editor.WorkPattern.At(row, channel));
        con.SetTextColour(kBlack);
        con.SetTextBackground(kLightGrey);
      } else {
        WriteCell(con, t.editor.WorkPattern.At(row, channel), false);
      }
      con.ConsoleWrite(' ');
    }
  } else {
    con.ConsoleWrite(
        std::string(77, ' '));  // a row that is not in the pattern: blanks to column 79
  }
  con.SetTextBackground(kBlack);
  con.SetTextColour(kLightGrey);
  PlaceEditCursor(t);
}

void DrawEmptyRow(EditorContext& t, int screenRow) {
  auto& con = t.Con();
  con.ConsoleGoto(1, screenRow);
  con.SetTextColour(kLightGrey);
  con.SetTextBackground(kBlack);
  con.ConsoleWrite(" \xBA    \xBA");
  for (int channel = 0; channel < song::kChannels; ++channel) {
    con.ConsoleWrite("       ");
    con.ConsoleWrite(channel < song::kChannels - 1 ? kSingleLine : kDoubleLine);
  }
}

void RowDown(EditorContext& t) {
  auto& cursor = t.editor.CursorRow;
  if (cursor >= song::kRows - 1) {
    cursor = 0;
    RedrawPatternView(t, 0);
    return;
  }
  ++cursor;
  for (int s = 8; s <= 15; ++s) CopyScreenRow(t, s, s - 1);
  for (int s = 18; s <= 25; ++s) CopyScreenRow(t, s, s - 1);
  DrawCursorRow(t, cursor);
  DrawPatternRow(t, cursor - 1, 15);
  // The bottom line shows the row nine below the cursor, and 54 + 9 = 63 is the last one there is.
  if (cursor <= 54) {
    DrawPatternRow(t, cursor + 9, 25);
  } else {
    DrawEmptyRow(t, 25);
  }
  PlaceEditCursor(t);
}

void RowUp(EditorContext& t) {
  auto& cursor = t.editor.CursorRow;
  if (cursor == 0) {
    cursor = song::kRows - 1;
    RedrawPatternView(t, cursor);
    return;
  }
  --cursor;
  // Downwards, so each block is copied from its last row backwards.
  for (int s = 14; s >= 7; --s) CopyScreenRow(t, s, s + 1);
  for (int s = 24; s >= 17; --s) CopyScreenRow(t, s, s + 1);
  DrawCursorRow(t, cursor);
  // The top line shows the row nine above the cursor, so cursor row 9 brings row 0 there and a
  // smaller one leaves only the frame.
  if (cursor >= 9) {
    DrawPatternRow(t, cursor - 9, 7);
  } else {
    DrawEmptyRow(t, 7);
  }
  DrawPatternRow(t, cursor + 1, 17);
  PlaceEditCursor(t);
}

}  // namespace fennick::editor
