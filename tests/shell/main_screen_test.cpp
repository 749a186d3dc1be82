// The main screen's header: the fresh screen as a golden, the status values, the menu
// highlight, the spectrum panel and the colours left behind for later status writes.
#include <gtest/gtest.h>

#include <string>

#include "editor/golden_screen.h"
#include "platform/keys.h"
#include "editor/status_display.h"
#include "shell/main_screen.h"
#include "support/harness.h"

namespace fennick {
namespace {

using testing::Harness;
using testing::MatchesGoldenScreen;

TEST(MainScreen, FreshStartMatchesTheGolden) {
  Harness h;
  h.BootAndRun();
  EXPECT_TRUE(MatchesGoldenScreen(h, "fresh_start"));
}

// Pins the fresh header cell by cell, so a change in one value shows up here by its position and
// not just as a golden mismatch.
TEST(MainScreen, FreshStartStatusValues) {
  Harness h;
  h.BootAndRun();
  EXPECT_EQ(h.Text(1, 18, 24), "  0:  0");
  EXPECT_EQ(h.Text(2, 18, 20), "  1");
  EXPECT_EQ(h.Text(3, 18, 20), "  0");
  EXPECT_EQ(h.Text(5, 1, 33), "Instrument:  1 (                )");
  EXPECT_EQ(h.Text(5, 72, 78), " 00:00 ");
  EXPECT_EQ(h.Text(6, 1, 7), " ╔ 00 ╦");
  EXPECT_EQ(h.Text(6, 79, 80), "╗ ");
  // Menu item 0 is the highlighted one after boot, so the first 16 columns are white on blue and
  // the rest of the row is light grey.
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(h.Attribute(1, c), c <= 16 ? 0x1F : 0x07) << "row 1, column " << c;
  }
}

// Calls the drawing functions directly after setting the state, with no key run in between, so
// each expectation depends on that one draw.
TEST(MainScreen, StatusValuesInTheirCells) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  struct Case {
    int pattern;
    const char* digits;
  };
  // Two upper-case hex digits, zero padded: 10 gives "0A". The closing 0 also proves that "FF" is
  // fully overwritten.
  for (Case c : {Case{10, "0A"}, Case{171, "AB"}, Case{255, "FF"}, Case{0, "00"}}) {
    t.editor.CurrentPattern = static_cast<uint16_t>(c.pattern);
    editor::ShowPatternNumber(t);
    EXPECT_EQ(h.Text(6, 4, 5), c.digits) << c.pattern;
  }
  t.editor.CurrentInstrument = 31;
  const std::string name = "Hammond organ 1 ";
  std::copy(name.begin(), name.end(), t.song.NameNumber(31).characters.begin());
  editor::ShowInstrument(t);
  EXPECT_EQ(h.Text(5, 13, 33), "31 (Hammond organ 1 )");
  // A short name from a file still fills all sixteen cells.
  t.editor.CurrentInstrument = 5;
  // Four characters are copied but the length says 3, so the last "s" must not appear: "Bas" is
  // followed by 13 spaces up to the closing bracket.
  t.song.NameNumber(5).length = 3;
  std::copy_n("Bass", 4, t.song.NameNumber(5).characters.begin());
  editor::ShowInstrument(t);
  EXPECT_EQ(h.Text(5, 13, 33), " 5 (Bas             )");

  t.song.OrderList[200] = 17;
  t.editor.OrderCursor = 200;
  editor::ShowOrderPosition(t);
  EXPECT_EQ(h.Text(1, 18, 24), "200: 17");
  // Length and restart position reach the screen through the full redraw, which must also bring
  // back order position 200 and instrument 5 from the editor's state.
  t.song.SongLength = 255;
  t.song.RestartPosition = 42;
  shell::DrawMainScreen(t);
  EXPECT_EQ(h.Text(2, 18, 20), "255");
  EXPECT_EQ(h.Text(3, 18, 20), " 42");
  EXPECT_EQ(h.Text(1, 18, 24), "200: 17");
  EXPECT_EQ(h.Text(5, 13, 14), " 5");
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(h.Attribute(5, c), 0x07) << "row 5, column " << c;
    EXPECT_EQ(h.Attribute(2, c), 0x07) << "row 2, column " << c;
  }
}

// Rows and columns are 1-based and both column ends are inclusive, as Harness::Text takes them, so
// the text must be exactly last - first + 1 characters long.
struct MenuItem {
  int code;
  int row;
  int first;
  int last;
  const char* text;
};

// Codes run left to right, four to a row: code 6 is the third item of row 2. Columns 17 to 26 and
// column 54 belong to no item and must stay grey.
constexpr MenuItem kMenu[] = {
    {0, 1, 1, 16, "Pattern [@O]rder"},     {1, 1, 27, 44, " [@P]lay Song     "},
    {2, 1, 45, 53, " [@L]oad "},           {3, 1, 55, 70, " [^L]oad Amiga  "},
    {4, 2, 1, 16, "L[@E]ngth       "},     {5, 2, 27, 44, " Play Pa[@T]tern  "},
    {6, 2, 45, 53, " [@S]ave "},           {7, 2, 55, 70, " [^S]ave Compr. "},
    {8, 3, 1, 16, "[@R]estart      "},     {9, 3, 27, 44, " [@I]nstruments.. "},
    {10, 3, 45, 53, " [^Q]uit "},          {11, 3, 55, 70, " [@C]onfigure   "},
};

TEST(MainScreen, EachMenuItemHighlightsExactlyItsCells) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  for (const MenuItem& item : kMenu) {
    SCOPED_TRACE(item.text);
    // Must come before the new code is stored, while MenuHighlight still names the item that is
    // lit.
    shell::UnhighlightMenuItem(t);
    t.shell.MenuHighlight = static_cast<uint16_t>(item.code);
    shell::HighlightMenuItem(t);
    EXPECT_EQ(h.Text(item.row, item.first, item.last), item.text);
    // All 240 cells are checked for each item, so a highlight left on the previous item fails as
    // well as one that is too wide.
    for (int row = 1; row <= 3; ++row) {
      for (int c = 1; c <= 80; ++c) {
        const bool inside = row == item.row && c >= item.first && c <= item.last;
        ASSERT_EQ(h.Attribute(row, c), inside ? 0x1F : 0x07) << "row " << row << ", column " << c;
      }
    }
  }
}

TEST(MainScreen, ACommandKeyMovesTheHighlight) {
  Harness h;
  h.BootAndRun();
  h.Ext(platform::key::kAltS).Run();  // save: highlight 6 ("[@S]ave", row 2)
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 6);
  // No file name is typed, so this looks at the menu while the prompt is still open. Item 0 has
  // gone grey, and column 54 is the first cell past the new item.
  EXPECT_EQ(h.Attribute(1, 1), 0x07);
  EXPECT_EQ(h.Attribute(2, 45), 0x1F);
  EXPECT_EQ(h.Attribute(2, 53), 0x1F);
  EXPECT_EQ(h.Attribute(2, 54), 0x07);
}

TEST(MainScreen, ShiftF1ShowsTheOctaveIndicatorAndPutsTheCursorBack) {
  Harness h;
  h.BootAndRun();
  h.Ext(platform::key::kShiftF1).Run();
  EXPECT_EQ(h.Text(5, 56, 62), " SHIFT ");
  EXPECT_EQ(h.Cursor().row, 15);
  EXPECT_EQ(h.Cursor().column, 7);
  // The second press switches the indicator off, which must blank all seven cells.
  h.Ext(platform::key::kShiftF1).Run();
  EXPECT_EQ(h.Text(5, 56, 62), "       ");
}

TEST(MainScreen, SpectrumPanelAndItsRemovalByTheNextRedraw) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  // Non-zero values are planted first, so the zeros below can only come from ClearSpectrum.
  t.replay.NoteHit[5] = 40;
  t.replay.BarLevel[36] = 64;
  shell::ClearSpectrum(t);
  for (int n = 1; n <= 36; ++n) {
    EXPECT_EQ(t.replay.NoteHit[static_cast<size_t>(n)], 0);
    EXPECT_EQ(t.replay.BarLevel[static_cast<size_t>(n)], 0);
  }
  // Light red, yellow, then light green twice, from the top row down; indexed by row - 1.
  const uint8_t rowAttribute[] = {0x0C, 0x0E, 0x0A, 0x0A};
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(h.Text(row, 43, 80), "│" + std::string(37, ' ')) << row;
    EXPECT_EQ(h.Attribute(row, 43), 0x07);
    for (int c = 44; c <= 80; ++c) ASSERT_EQ(h.Attribute(row, c), rowAttribute[row - 1]) << row;
  }
  // The panel starts at column 43, so it cuts the last two cells off the Play Song item and leaves
  // everything to its left alone.
  EXPECT_EQ(h.Text(1, 1, 42), "Pattern [@O]rder   0:  0   [@P]lay Song   ");
  EXPECT_EQ(h.Cursor().row, 15);
  EXPECT_EQ(h.Cursor().column, 7);
  // The panel's last colour is green; if it stayed current, later status writes would come out in
  // it.
  EXPECT_EQ(t.Con().TextAttribute(), 0x07);
  shell::DrawMainScreen(t);
  EXPECT_TRUE(MatchesGoldenScreen(h, "fresh_start"));
}

TEST(MainScreen, InstrumentShownLightGreyAfterAnEffectDigit) {
  Harness h;
  h.BootAndRun(" ");  // edit mode on
  // Two steps right reach the effect column, where "a" is the hex digit 10; "+" then moves from
  // instrument 1 to 2 and redraws the instrument line.
  h.Ext(platform::key::kRight).Ext(platform::key::kRight).Type("a+").Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 0).effect, 10);
  EXPECT_EQ(h.Text(5, 13, 14), " 2");
  EXPECT_EQ(h.Attribute(5, 13), 0x07);
  EXPECT_EQ(h.Attribute(5, 14), 0x07);
  EXPECT_EQ(h.Attribute(5, 17), 0x07);
}

TEST(MainScreen, PlusAndMinusStopAtTheLimits) {
  Harness h;
  h.BootAndRun("-");
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 1);
  EXPECT_EQ(h.Text(5, 13, 14), " 1");
  // Forty presses from 1 would reach 41 without the limit. The single "-" afterwards must give 30,
  // which shows that the surplus presses were not counted.
  for (int i = 0; i < 40; ++i) h.Type("+");
  h.Run();
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 31);
  EXPECT_EQ(h.Text(5, 13, 14), "31");
  h.Type("-").Run();
  EXPECT_EQ(h.Text(5, 13, 14), "30");
  EXPECT_EQ(h.Cursor().row, 15);
  EXPECT_EQ(h.Cursor().column, 7);
}

}  // namespace
}  // namespace fennick
