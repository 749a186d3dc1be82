// The console over video memory: windows, wrapping, numbers, the bell and the cursor.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace fennick::platform {
namespace {

// The bell callback captures this and counts into bells. con is declared last so that the video
// memory and the counter it works on exist before it.
class ConsoleTest : public ::testing::Test {
 protected:
  // Row and columns count from one, as in ConsoleGoto, and both end columns are included; Get
  // counts from zero, hence the subtractions.
  std::string RowText(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(video.Get(row - 1, c - 1).character);
    return out;
  }
  VideoMemory video;
  int bells = 0;
  Console con{video, [this] { ++bells; }};
};

TEST_F(ConsoleTest, WritesAtTheCursorInTheCurrentColours) {
  con.SetTextColour(14);
  con.SetTextBackground(1);
  // Column comes before row here, while Get takes the row first: column 3 of row 2 is Get(1, 2).
  con.ConsoleGoto(3, 2);
  con.ConsoleWrite("Hi");
  EXPECT_EQ(RowText(2, 3, 4), "Hi");
  EXPECT_EQ(video.Get(1, 2).attribute, 14 + 16 * 1);
  EXPECT_EQ(con.ConsoleWhere(), (ConsolePosition{5, 2}));
  EXPECT_EQ(con.HardwareCursor().row, 1);
  EXPECT_EQ(con.HardwareCursor().column, 4);
}

TEST_F(ConsoleTest, NumbersAreRightAlignedInTheirWidth) {
  struct Case {
    long value;
    int width;
    // The width is a minimum: 1234 in width 2 keeps its four digits, and the sign of -5 takes one
    // of its three columns.
    const char* shown;
  } cases[] = {{7, 3, "  7"}, {255, 3, "255"}, {1234, 2, "1234"}, {0, 1, "0"}, {-5, 3, " -5"}};
  for (const auto& c : cases) {
    con.ConsoleGoto(1, 1);
    // The blanks wipe the previous number, and writing them moves the cursor, so a second goto
    // must follow.
    con.ConsoleWrite(std::string(10, ' '));
    con.ConsoleGoto(1, 1);
    con.ConsoleWrite(c.value, c.width);
    EXPECT_EQ(RowText(1, 1, static_cast<int>(std::string(c.shown).size())), c.shown) << c.value;
  }
}

TEST_F(ConsoleTest, WindowPositionsAreRelativeAndOutsideGotosAreIgnored) {
  con.ConsoleWindow(11, 6, 20, 8);
  con.ConsoleGoto(2, 2);
  con.ConsoleWrite("x");
  // On the screen this is column 11 + 2 - 1 = 12 and row 6 + 2 - 1 = 7, less one for Get.
  EXPECT_EQ(video.Get(6, 11).character, 'x');
  con.ConsoleGoto(11, 1);  // column 11 of a 10-wide window
  EXPECT_EQ(con.ConsoleWhere(), (ConsolePosition{3, 2}));
  con.ConsoleGoto(1, 4);
  EXPECT_EQ(con.ConsoleWhere(), (ConsolePosition{3, 2}));
}

TEST_F(ConsoleTest, WritingPastTheLastColumnWrapsAndPastTheLastRowScrolls) {
  con.ConsoleWindow(1, 1, 5, 2);
  con.ConsoleWrite("abcdefg");
  EXPECT_EQ(RowText(1, 1, 5), "abcde");
  EXPECT_EQ(RowText(2, 1, 2), "fg");
  EXPECT_EQ(con.ConsoleWhere(), (ConsolePosition{3, 2}));
  // The letters h, i and j fill the second row; k needs a third, so the window moves up one row
  // and k stands on a blanked last row.
  con.ConsoleWrite("hijk");
  EXPECT_EQ(RowText(1, 1, 5), "fghij");
  EXPECT_EQ(RowText(2, 1, 5), "k    ");
  EXPECT_EQ(video.Get(0, 5).character, ' ');  // nothing outside the window was touched
}

TEST_F(ConsoleTest, BellRingsAndWritesNothing) {
  con.ConsoleGoto(1, 1);
  con.ConsoleWrite("\aA");
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(video.Get(0, 0).character, 'A');
}

TEST_F(ConsoleTest, ClearFillsTheWindowInTheCurrentColoursAndHomesTheCursor) {
  con.ConsoleWindow(2, 2, 3, 3);
  con.SetTextBackground(4);
  con.ConsoleClear();
  // The window spans columns and rows 2 to 3, zero-based 1 to 2, so these two corners change while
  // the cell at 0, 0 keeps its attribute.
  EXPECT_EQ(video.Get(1, 1).attribute, 7 + 16 * 4);
  EXPECT_EQ(video.Get(2, 2).attribute, 7 + 16 * 4);
  EXPECT_EQ(video.Get(0, 0).attribute, 7);
  EXPECT_EQ(con.ConsoleWhere(), (ConsolePosition{1, 1}));
}

TEST_F(ConsoleTest, HideCursorLastsUntilTheNextGoto) {
  con.HideCursor();
  EXPECT_FALSE(con.HardwareCursor().Visible());
  con.ConsoleGoto(80, 24);
  EXPECT_TRUE(con.HardwareCursor().Visible());
  EXPECT_EQ(con.HardwareCursor().row, 23);
  EXPECT_EQ(con.HardwareCursor().column, 79);
}

TEST_F(ConsoleTest, NewLineGoesToColumnOneOfTheNextRow) {
  con.ConsoleGoto(10, 3);
  con.ConsoleNewLine();
  EXPECT_EQ(con.ConsoleWhere(), (ConsolePosition{1, 4}));
}

TEST(VideoMemoryTest, RowCopiesMoveCharactersAndAttributes) {
  VideoMemory video;
  video.Put(3, 5, Cell{'Z', 0x1F});
  video.CopyRow(3, 10);
  EXPECT_EQ(video.Get(10, 5), (Cell{'Z', 0x1F}));
  video.PutCharacter(10, 5, 'Q');
  EXPECT_EQ(video.Get(10, 5), (Cell{'Q', 0x1F}));
  video.Put(30, 5, Cell{'X', 1});  // outside: dropped
  EXPECT_EQ(video.Get(30, 5), Cell{});
}

}  // namespace
}  // namespace fennick::platform
