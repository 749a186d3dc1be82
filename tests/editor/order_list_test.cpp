// The order-list mode, the song length and restart entries, and Ctrl-PgUp/Ctrl-PgDn, run in
// the whole program.
#include "editor/order_list.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/golden_rows.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace key = platform::key;
using testing::Harness;

TEST(OrderList, RightThriceNamesPatternThreeAndTheEditorStays) {
  Harness h;
  h.BootAndRun();
  h.Ext(key::kAltO).Ext(key::kRight).Ext(key::kRight).Ext(key::kRight).Run();
  EXPECT_EQ(h.tracker.song.OrderList[0], 3);
  EXPECT_EQ(h.Cursor().row, 0);  // still in the mode, on the entry at column 22
  EXPECT_EQ(h.Cursor().column, 21);
  h.Key(key::kEnter).Run();
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
  EXPECT_EQ(h.tracker.song.PatternCount(), 1);  // the pattern named need not exist
  EXPECT_EQ(h.Cursor().row, 15);
}

TEST(OrderList, StopsAtBothEndsWithoutWrapping) {
  Harness h;
  h.BootAndRun();
  h.Ext(key::kAltO).Ext(key::kUp).Ext(key::kLeft).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 0);
  EXPECT_EQ(h.tracker.song.OrderList[0], 0);
  h.Key(key::kEsc).Run();
  h.tracker.editor.OrderCursor = 254;
  h.tracker.song.OrderList[255] = 254;
  h.Ext(key::kAltO).Ext(key::kDown).Ext(key::kDown).Ext(key::kRight).Ext(key::kRight).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 255);
  EXPECT_EQ(h.tracker.song.OrderList[255], 255);
  EXPECT_EQ(h.tracker.song.OrderList[254], 0);
  h.Key(key::kEsc).Run();
}

TEST(OrderList, OnlyEscAndEnterEndTheMode) {
  Harness h;
  h.BootAndRun();
  // Ordinary keys, other extended keys and Alt-] (scan code 27) keep the mode; the Right
  // after them still edits the entry.
  h.Ext(key::kAltO).Type("x 1").Ext(key::kF1).Ext(27).Ext(key::kPgDn).Ext(key::kRight).Run();
  EXPECT_EQ(h.tracker.song.OrderList[0], 1);
  EXPECT_FALSE(h.tracker.editor.EditMode);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
  h.Key(key::kEsc).Ext(key::kAltO).Key(key::kEnter).Type(" ").Run();
  EXPECT_TRUE(h.tracker.editor.EditMode);  // Space after the mode reached the main loop
}

TEST(OrderList, HeaderAfterEdits) {
  Harness h;
  h.BootAndRun();
  h.Ext(key::kAltO).Ext(key::kDown).Ext(key::kDown);
  for (int i = 0; i < 12; ++i) h.Ext(key::kRight);
  h.Ext(key::kLeft).Key(key::kEnter);
  h.Ext(key::kAltE).Type("16\r").Ext(key::kAltR).Type("2\r").Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 2);
  EXPECT_EQ(h.tracker.song.OrderList[2], 11);
  EXPECT_EQ(h.tracker.song.SongLength, 16);
  EXPECT_EQ(h.tracker.song.RestartPosition, 2);
  testing::ExpectGoldenRows(h, "order_after_edits.txt", 1, 6);
}

struct NumberEntryCase {
  const char* name;
  uint8_t command;  // Alt-E or Alt-R
  const char* keys;
  uint8_t length, restart;
  const char* shown;  // columns 18..20 of the entry's row
};

class SongNumbers : public ::testing::TestWithParam<NumberEntryCase> {};

TEST_P(SongNumbers, StoreAndShowTheEntry) {
  const NumberEntryCase& c = GetParam();
  Harness h;
  h.BootAndRun();
  h.tracker.song.SongLength = 5;
  h.tracker.song.RestartPosition = 3;
  h.Ext(c.command).Type(c.keys).Run();
  EXPECT_EQ(h.tracker.song.SongLength, c.length);
  EXPECT_EQ(h.tracker.song.RestartPosition, c.restart);
  EXPECT_EQ(h.Text(c.command == key::kAltE ? 2 : 3, 18, 20), c.shown);
  EXPECT_EQ(h.Cursor().row, 15);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SongNumbers,
    ::testing::Values(NumberEntryCase{"Length", key::kAltE, "64\r", 64, 3, " 64"},
                      NumberEntryCase{"LengthZeroBecomesOne", key::kAltE, "0\r", 1, 3, "  1"},
                      NumberEntryCase{"LengthEscKeeps", key::kAltE, "\x1b", 5, 3, "  5"},
                      NumberEntryCase{"LengthClamped", key::kAltE, "400\r", 255, 3, "255"},
                      // The restart position is not compared with the length.
                      NumberEntryCase{"RestartBeyondLength", key::kAltR, "200\r", 5, 200, "200"},
                      NumberEntryCase{"RestartZero", key::kAltR, "0\r", 5, 0, "  0"},
                      NumberEntryCase{"RestartEscKeeps", key::kAltR, "\x1b", 5, 3, "  3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongPositions, CtrlPageDownLoadsThePatternNamedAndMakesIt) {
  Harness h;
  h.BootAndRun();
  h.tracker.song.OrderList[1] = 4;
  h.tracker.editor.WorkPattern.At(3, 0).note = 10;  // an edit of pattern 0, not yet stored
  h.Ext(key::kCtrlPgDn).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 1);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 4);
  EXPECT_EQ(h.tracker.song.PatternCount(), 5);  // patterns 1..4 came into being empty
  EXPECT_EQ(h.tracker.editor.WorkPattern, song::Pattern{});
  EXPECT_EQ(h.tracker.song.Patterns[0].At(3, 0).note, 10);  // written back before the switch
  h.Ext(key::kCtrlPgUp).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 0);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(3, 0).note, 10);
}

TEST(SongPositions, AtTheEndsThePositionStaysAndItsPatternIsLoaded) {
  Harness h;
  h.BootAndRun();
  // Position 0 names pattern 2 while the editor shows pattern 0.
  h.tracker.song.OrderList[0] = 2;
  h.Ext(key::kCtrlPgUp).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 0);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 2);
  h.tracker.editor.OrderCursor = 255;
  h.tracker.song.OrderList[255] = 1;
  h.Ext(key::kCtrlPgDn).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 255);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 1);
  // The length plays no part: the keys step through all 256 positions.
  h.tracker.editor.OrderCursor = 10;
  h.Ext(key::kCtrlPgDn).Run();
  EXPECT_EQ(h.tracker.editor.OrderCursor, 11);
}

}  // namespace
}  // namespace fennick
