// The text-window helpers: the edit field key by key, the scroll bar's thumb, frames and boxes,
// and saving and restoring a screen rectangle.
#include "widgets/text_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace fennick::widgets {
namespace {

using platform::KeyEvent;
namespace key = platform::key;

// Keys of a script: characters are typed as they are; {L} Left, {R} Right, {D} Del,
// {B} Backspace, {F1} F1 (an extended key the field does not use), {T} Tab.
std::vector<KeyEvent> Script(std::string_view text) {
  std::vector<KeyEvent> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      keys.push_back(KeyEvent::Ascii(static_cast<uint8_t>(text[i])));
      continue;
    }
    const size_t close = text.find('}', i);
    const std::string_view name = text.substr(i + 1, close - i - 1);
    if (name == "L") keys.push_back(KeyEvent::Extended(key::kLeft));
    if (name == "R") keys.push_back(KeyEvent::Extended(key::kRight));
    if (name == "D") keys.push_back(KeyEvent::Extended(key::kDel));
    if (name == "F1") keys.push_back(KeyEvent::Extended(key::kF1));
    if (name == "B") keys.push_back(KeyEvent::Ascii(key::kBackspace));
    if (name == "T") keys.push_back(KeyEvent::Ascii(key::kTab));
    i = close;
  }
  return keys;
}

struct Screen {
  host::HeadlessHost host;
  platform::Machine machine{host};
  platform::Console& con = machine.Con();

  std::string Text(int row, int column, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += static_cast<char>(machine.Video().Get(row - 1, column - 1 + i).character);
    }
    return text;
  }
  uint8_t Attribute(int row, int column) const {
    return machine.Video().Get(row - 1, column - 1).attribute;
  }
};

struct EditCase {
  const char* name;
  const char* text;
  int width;
  const char* keys;    // typed before the field is looked at
  bool enter;          // the last key: Enter, or else Esc
  const char* field;   // the field's cells while it waits for the last key
  int cursor;          // the cursor's column within the field then, 0-based
  bool result;
  const char* after;   // text once the field returns
};

// The field at (21,5), width as given, white on blue, as the mask prompt runs it.
const EditCase kEditCases[] = {
    {"ShowsTheTextPaddedWithTheCursorAfterIt", "*.mod", 12, "", false, "*.mod       ", 5, false, "*.mod"},
    {"TypingInTheLastColumnOverwritesIt", "abcdefghijk", 12, "XY", true, "abcdefghijkY", 11, true, "abcdefghijkY"},
    {"EscKeepsTheEditsWithoutTrailingBlanks", "*.mod", 12, "{B}{B}{B}fnk", false, "*.fnk       ", 5, false, "*.fnk"},
    {"BackspaceAtTheFirstPositionDoesNothing", "abc", 6, "{L}{L}{L}{L}{B}", true, "abc   ", 0, true, "abc"},
    {"BackspaceOnAnEmptyField", "", 4, "{B}{B}", true, "    ", 0, true, ""},
    {"RightMovesPastTheTextUpToTheWidth", "ab", 5, "{R}{R}{R}{R}{R}", true, "ab   ", 4, true, "ab"},
    {"TypingPastTheTextLeavesBlanksBetween", "ab", 5, "{R}{R}z", true, "ab  z", 4, true, "ab  z"},
    {"InsertingPushesTheRestRightAndDropsTheLast", "abcde", 5, "{L}{L}{L}{L}X", true, "Xabcd", 1, true, "Xabcd"},
    {"BackspaceDeletesLeftOfTheCursor", "abcde", 8, "{L}{L}{B}", true, "abde    ", 2, true, "abde"},
    {"DelDeletesUnderTheCursor", "abcde", 8, "{L}{L}{L}{D}", true, "abde    ", 2, true, "abde"},
    {"DelAtTheEndOfTheTextDeletesNothing", "ab", 4, "{D}", true, "ab  ", 2, true, "ab"},
    {"LeftStopsAtTheFirstPosition", "ab", 4, "{L}{L}{L}{L}q", true, "qab ", 1, true, "qab"},
    {"OtherKeysAreIgnored", "ab", 4, "{F1}{T}", true, "ab  ", 2, true, "ab"},
    {"CodesAbove127AreTyped", "", 3, "\x82\xFF", true, "\x82\xFF ", 2, true, "\x82\xFF"},
    {"ALongerTextIsCutToTheWidth", "abcdefgh", 4, "", true, "abcd", 3, true, "abcd"},
    {"InnerBlanksStay", "a b  ", 6, "", true, "a b   ", 3, true, "a b"},
};

class EditFieldKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditFieldKeys, EditInPlace) {
  const EditCase& c = GetParam();
  Screen s;
  for (KeyEvent k : Script(c.keys)) s.host.Type(k);
  std::string seen;
  std::optional<platform::ScreenCursor> cursor;
  s.host.SetIdleHandler([&] {
    if (cursor) return false;
    seen = s.Text(5, 21, c.width);
    cursor = s.con.HardwareCursor();
    s.host.Type(KeyEvent::Ascii(c.enter ? key::kEnter : key::kEsc));
    return true;
  });
  std::string text = c.text;
  const bool result = EditField(s.con, s.machine.Keys(), 21, 5, text, c.width, 15, 1);
  EXPECT_EQ(seen, c.field);
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->row, 4);
  EXPECT_EQ(cursor->column, 20 + c.cursor);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(text, c.after);
  for (int i = 0; i < c.width; ++i) EXPECT_EQ(s.Attribute(5, 21 + i), 0x1F) << "cell " << i;
  EXPECT_EQ(s.Text(5, 21 + c.width, 1), " ") << "nothing written past the field";
}

INSTANTIATE_TEST_SUITE_P(Keys, EditFieldKeys, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The scroll bar as the requester draws it: column 58, rows 7..13 of the screen, seven rows
// visible. 'T' is a thumb cell (white solid block), '.' the track (light grey shade).
struct BarCase {
  int total;
  int position;
  const char* rows;
};

TEST(ScrollBar, ThumbFromTheExactRatioRoundedHalfToEven) {
  const BarCase cases[] = {
      {1, 0, "TTTTTTT"},    {5, 0, "TTTTTTT"},    {7, 0, "TTTTTTT"},
      {14, 0, "TTTT..."},   {14, 7, "...TTTT"},   {14, 3, ".TTTT.."},   // L = 3
      {12, 0, "TTTTT.."},   {12, 5, "..TTTTT"},                         // L = 3.5 -> 4
      {28, 0, "TTT...."},   {28, 21, "....TTT"},                        // L = 1.5 -> 2
      {84, 0, "T......"},   {84, 77, "......T"},                        // L = 0.5 -> 0
      {4, 0, "TTTTTTT"},                                                // L = 10.5, at most span
      {13, 1, "TTTT..."},   {13, 3, "..TTTT."},   {13, 5, "..TTTT."},   // P = 1/2, 3/2, 5/2
      {195, 47, "..T...."}, {195, 188, "......T"},                      // P = 3/2 exactly
  };
  for (const auto& c : cases) {
    Screen s;
    s.con.ConsoleWindow(20, 5, 60, 20);
    ScrollBar(s.con, 39, 3, 39, 9, c.position, c.total, 7);
    std::string rows;
    for (int row = 7; row <= 13; ++row) {
      const platform::Cell cell = s.machine.Video().Get(row - 1, 57);
      if (cell == platform::Cell{glyph::kSolid, 0x7F}) {
        rows += 'T';
      } else if (cell == platform::Cell{glyph::kShade, 0x07}) {
        rows += '.';
      } else {
        rows += '?';
      }
    }
    EXPECT_EQ(rows, c.rows) << "total " << c.total << ", position " << c.position;
    EXPECT_EQ(s.machine.Video().Get(5, 57), platform::Cell{}) << "above the track untouched";
    EXPECT_EQ(s.machine.Video().Get(13, 57), platform::Cell{}) << "below the track untouched";
  }
}

TEST(ScrollBar, RoundingIsHalfToEvenOnBothSidesOfZero) {
  const int64_t cases[][3] = {{1, 2, 0}, {3, 2, 2}, {5, 2, 2}, {7, 2, 4}, {-1, 2, 0},
                              {-3, 2, -2}, {5, 3, 2}, {4, 3, 1}, {-5, 3, -2}, {7, -2, -4}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(TextWindow, BoxesFramesAndFillsInTheConsoleWindow) {
  Screen s;
  s.con.ConsoleWindow(20, 5, 60, 20);
  DrawBox(s.con, 1, 1, 40, 15, 15, 0);
  const auto cell = [&](int column, int row) { return s.machine.Video().Get(row - 1, column - 1); };
  // The window's (1,1) is the screen's (20,5).
  EXPECT_EQ(cell(20, 5), (platform::Cell{glyph::kTopLeft, 0x0F}));
  EXPECT_EQ(cell(59, 5), (platform::Cell{glyph::kTopRight, 0x0F}));
  EXPECT_EQ(cell(20, 19), (platform::Cell{glyph::kBottomLeft, 0x0F}));
  EXPECT_EQ(cell(59, 19), (platform::Cell{glyph::kBottomRight, 0x0F}));
  for (int row = 6; row <= 18; ++row) {
    EXPECT_EQ(cell(20, row), (platform::Cell{glyph::kVertical, 0x0F}));
    EXPECT_EQ(cell(59, row), (platform::Cell{glyph::kVertical, 0x0F}));
    for (int column = 21; column <= 58; ++column) {
      ASSERT_EQ(cell(column, row), (platform::Cell{glyph::kSolid, 0x00})) << column << "," << row;
    }
  }
  for (int column = 21; column <= 58; ++column) {
    EXPECT_EQ(cell(column, 5), (platform::Cell{glyph::kHorizontal, 0x0F}));
    EXPECT_EQ(cell(column, 19), (platform::Cell{glyph::kHorizontal, 0x0F}));
  }
  EXPECT_EQ(cell(60, 5), platform::Cell{}) << "nothing right of the box";
  EXPECT_EQ(cell(20, 20), platform::Cell{}) << "nothing below the box";

  // A fill shows its colour in solid blocks on the background colour div 2.
  FillRect(s.con, 9, 12, 38, 12, 7);
  EXPECT_EQ(cell(28, 16), (platform::Cell{glyph::kSolid, 0x37}));
  EXPECT_EQ(cell(57, 16), (platform::Cell{glyph::kSolid, 0x37}));
  EXPECT_EQ(cell(58, 16), (platform::Cell{glyph::kSolid, 0x00}));

  WriteAt(s.con, 2, 12, "Path:", 7, 0);
  EXPECT_EQ(s.Text(16, 21, 5), "Path:");
  EXPECT_EQ(s.Attribute(16, 21), 0x07);
  HideCursor(s.con);
  EXPECT_FALSE(s.con.HardwareCursor().Visible());
  s.con.ConsoleGoto(1, 1);
  EXPECT_TRUE(s.con.HardwareCursor().Visible()) << "the next positioning brings the cursor back";
}

TEST(TextWindow, RestoreAfterSaveLeavesTheScreenExactlyAsItWas) {
  Screen s;
  // Every cell different from its neighbours, in character and attribute.
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      s.machine.Video().Put(row, column, platform::Cell{static_cast<uint8_t>(row * 80 + column),
                                                        static_cast<uint8_t>(row * 7 + column * 3)});
    }
  }
  const platform::VideoMemory before = s.machine.Video();
  struct Rect {
    int x1, y1, x2, y2;
  } rects[] = {{20, 5, 61, 21}, {4, 4, 36, 8}, {1, 1, 80, 25}, {75, 22, 90, 30}};
  for (const auto& r : rects) {
    // The console window has no say in whole-screen saving.
    s.con.ConsoleWindow(30, 10, 40, 12);
    SavedRect block = SaveRect(s.machine.Video(), r.x1, r.y1, r.x2, r.y2);
    s.con.ConsoleWindow(1, 1, 80, 25);
    DrawBox(s.con, 1, 1, 80, 25, 15, 1);
    RestoreRect(s.machine.Video(), block);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const bool inside = column + 1 >= r.x1 && column + 1 <= r.x2 && row + 1 >= r.y1 && row + 1 <= r.y2;
        if (!inside) continue;
        ASSERT_EQ(s.machine.Video().Get(row, column), before.Get(row, column))
            << "rect " << r.x1 << "," << r.y1 << " cell " << column + 1 << "," << row + 1;
      }
    }
    s.machine.Video() = before;
  }
  // Saved and restored with nothing drawn between: identical, every cell and attribute.
  SavedRect block = SaveRect(s.machine.Video(), 20, 5, 61, 21);
  RestoreRect(s.machine.Video(), block);
  EXPECT_TRUE(s.machine.Video().Cells() == before.Cells());
  EXPECT_TRUE(block.cells.empty()) << "the block is released";
}

}  // namespace
}  // namespace fennick::widgets
