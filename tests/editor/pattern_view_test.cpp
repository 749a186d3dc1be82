// The pattern view: line forms and colours as goldens, the scroll of a row step against a full
// redraw, and the wraps between rows 63 and 0.
#include "editor/pattern_view.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/golden_screen.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using platform::key::kCtrlF1;
using platform::key::kDown;
using platform::key::kF2;
using platform::key::kF3;
using platform::key::kTab;
using platform::key::kF9;
using platform::key::kUp;
using testing::Harness;
using testing::MatchesGoldenScreen;

// Rows 7..25 of the screen, characters and attributes.
std::vector<platform::Cell> ViewCells(const Harness& h) {
  std::vector<platform::Cell> cells;
  for (int row = 7; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      cells.push_back(h.machine.Video().Get(row - 1, column - 1));
    }
  }
  return cells;
}

TEST(PatternView, CursorOnRow63) {
  Harness h;
  h.BootAndRun();
  h.Ext(kF9).Run();
  EXPECT_EQ(h.tracker.editor.CursorRow, 63);
  EXPECT_TRUE(MatchesGoldenScreen(h, "cursor_row_63"));
}

// One row of each colour case, shown on normal rows and on the cursor row, with and without
// the fourth-row marks; the last row holds values only a damaged file can bring.
void FillColourCases(Tracker& t) {
  auto& p = t.editor.WorkPattern;
  for (int row : {1, 2, 4}) {  // rows 2 (unmarked) and 4 (marked) around cursor row 3, and row 1
    p.At(row, 0) = {1, 1, 0, 0, 0};     // note and instrument light blue, "000" blue
    p.At(row, 1) = {36, 0, 0, 0, 0};    // note only
    p.At(row, 2) = {0, 31, 0, 0, 0};    // instrument only: "V"
    p.At(row, 3) = {0, 0, 15, 0, 0};    // effect alone lights all three
    p.At(row, 4) = {0, 0, 0, 0, 1};     // low digit alone lights all three
    p.At(row, 5) = {13, 10, 12, 3, 4};  // everything: "C-2", "A", "C34"
    p.At(row, 6) = {0, 0, 0, 10, 0};    // high digit alone
  }
  p.At(3, 0) = {20, 2, 1, 2, 3};  // the cursor row's own content
  p.At(3, 8) = {0, 0, 0, 0, 0};
  p.At(5, 0) = {37, 32, 16, 31, 200};  // out of range: "???", "?", "G", "V", "?"
  p.At(5, 8) = {255, 255, 255, 255, 255};
}

TEST(PatternView, ColourCasesUnmarked) {
  Harness h;
  h.BootAndRun();
  FillColourCases(h.tracker);
  h.tracker.editor.CursorRow = 3;
  editor::RedrawPatternView(h.tracker, 3);
  EXPECT_TRUE(MatchesGoldenScreen(h, "colour_cases"));
  EXPECT_EQ(h.tracker.Con().TextAttribute(), 0x07);
}

TEST(PatternView, ColourCasesWithFourthRowsMarked) {
  Harness h;
  h.BootAndRun();
  FillColourCases(h.tracker);
  h.tracker.editor.CursorRow = 3;
  h.Ext(kCtrlF1).Run();
  EXPECT_TRUE(h.tracker.editor.MarkFourthRows);
  EXPECT_TRUE(MatchesGoldenScreen(h, "colour_cases_marked"));
  EXPECT_EQ(h.tracker.Con().TextAttribute(), 0x07);
}

// A block over rows 2-4 of channels 2-3: on a plain row, under the cursor and on a beat row.
TEST(PatternView, MarkedBlockDrawnOnEveryKindOfRow) {
  Harness h;
  h.BootAndRun();
  FillColourCases(h.tracker);
  auto& e = h.tracker.editor;
  e.CursorRow = 2;
  h.Ext(kCtrlF1).Ext(kF2).Run();
  h.Key(kTab).Run();
  h.Ext(kDown).Ext(kDown).Ext(kF3).Run();
  EXPECT_EQ(h.Text(4, 1, 32), "Copied rows 2-4 of channels 1-2 ");
  h.Ext(kUp).Run();
  EXPECT_TRUE(MatchesGoldenScreen(h, "block_marked"));
  EXPECT_EQ(h.Attribute(16, 8), 0x5F) << "the block's filled fields: white on magenta";
  EXPECT_EQ(h.Attribute(16, 15), 0x70) << "the separator keeps the cursor row's colours";
}

TEST(PatternView, MarkedRowsHaveACyanBackgroundExceptUnderTheCursor) {
  Harness h;
  h.BootAndRun();
  h.Ext(kCtrlF1).Run();
  // Rows 1..9 below the cursor row 0: rows 4 and 8 are marked.
  for (int pattern = 1; pattern <= 9; ++pattern) {
    const int screenRow = 16 + pattern;
    EXPECT_EQ(h.Attribute(screenRow, 1), 0x07) << pattern;
    for (int c = 2; c <= 79; ++c) {
      ASSERT_EQ(h.Attribute(screenRow, c) >> 4, pattern % 4 == 0 ? 3 : 0) << pattern << "," << c;
    }
  }
  for (int c = 1; c <= 79; ++c) ASSERT_EQ(h.Attribute(16, c), 0x70) << c;
  h.Ext(kCtrlF1).Run();
  for (int c = 2; c <= 79; ++c) ASSERT_EQ(h.Attribute(20, c) >> 4, 0) << c;
}

// Every row step, down through both wraps and back up, leaves the view exactly as a full
// redraw of the new cursor row would draw it.
class RowSteps : public ::testing::TestWithParam<bool> {};

TEST_P(RowSteps, ScrollEqualsAFullRedraw) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 9; ++channel) {
      t.editor.WorkPattern.At(row, channel) = {
          static_cast<uint8_t>((row + channel) % 37), static_cast<uint8_t>(row % 32),
          static_cast<uint8_t>(channel % 16), 0, static_cast<uint8_t>(row % 3)};
    }
  }
  t.editor.MarkFourthRows = GetParam();
  editor::RedrawPatternView(t, 0);
  auto stepAndCompare = [&](uint8_t key, int expectedRow) {
    h.Ext(key).Run();
    ASSERT_EQ(t.editor.CursorRow, expectedRow);
    const auto scrolled = ViewCells(h);
    const auto cursor = h.Cursor();
    editor::RedrawPatternView(t, t.editor.CursorRow);
    ASSERT_EQ(scrolled, ViewCells(h)) << "after the step to row " << expectedRow;
    ASSERT_EQ(cursor.row, 15);
    ASSERT_EQ(cursor.column, 7);
  };
  for (int i = 1; i <= 70; ++i) stepAndCompare(kDown, i % 64);
  for (int i = 1; i <= 70; ++i) stepAndCompare(kUp, ((6 - i) % 64 + 64) % 64);
}

INSTANTIATE_TEST_SUITE_P(Marks, RowSteps, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "marked" : "unmarked"; });

TEST(PatternView, ARowStepMovesTheOtherLinesByCopying) {
  Harness h;
  h.BootAndRun();
  h.Ext(platform::key::kF6).Run();  // row 16: every line shows a pattern row
  // Column 80 is never drawn by the view, so a mark there travels only with the row copies.
  auto& video = h.machine.Video();
  video.PutCharacter(9, 79, 'A');   // screen row 10
  video.PutCharacter(20, 79, 'B');  // screen row 21
  video.PutCharacter(15, 79, 'C');  // screen row 16: the cursor row is drawn, not copied
  h.Ext(kDown).Run();
  EXPECT_EQ(h.Character(9, 80), 'A');
  EXPECT_EQ(h.Character(20, 80), 'B');
  EXPECT_EQ(h.Character(16, 80), 'C');
  EXPECT_EQ(h.Character(15, 80), ' ');
  h.Ext(kUp).Run();
  EXPECT_EQ(h.Character(10, 80), 'A');
  EXPECT_EQ(h.Character(21, 80), 'B');
}

TEST(PatternView, RowZeroAndRow63ShowEmptyLinesBeyondThePattern) {
  const std::string empty =
      " ║    ║       │       │       │       │       │       │       │       │       ║ ";
  Harness h;
  h.BootAndRun();
  for (int s = 7; s <= 15; ++s) EXPECT_EQ(h.Row(s), empty) << s;
  EXPECT_EQ(h.Text(25, 1, 7), " ║  9 ║");
  h.Ext(kUp).Run();  // row 0 wraps to 63
  EXPECT_EQ(h.tracker.editor.CursorRow, 63);
  EXPECT_EQ(h.Text(7, 1, 7), " ║ 54 ║");
  EXPECT_EQ(h.Text(16, 1, 7), "█  63  ");
  for (int s = 17; s <= 25; ++s) EXPECT_EQ(h.Row(s), empty) << s;
}

}  // namespace
}  // namespace fennick
