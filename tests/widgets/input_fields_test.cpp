// The line and number input fields, key by key as their header lists the keys.
#include "widgets/input_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace fennick {
namespace {

using platform::KeyEvent;

// A machine of its own, the field at column 10 of row 4, keys scripted up front.
// In a key script, '\b' is Backspace, '\r' Enter, '\x1b' Esc and '~' the extended key Left
// (scan code 75, which is also the code of 'K': a field that let it through would show a K).
struct FieldBench {
  static constexpr int kColumn = 10, kRow = 4;
  host::HeadlessHost host;
  platform::Machine machine{host};

  explicit FieldBench(std::string_view keys) {
    machine.Con().ConsoleWindow(1, 1, 80, 25);
    // Something to see where the field ends.
    machine.Con().ConsoleGoto(1, kRow);
    machine.Con().ConsoleWrite(std::string(80, '#'));
    machine.Con().ConsoleGoto(kColumn, kRow);
    for (char c : keys) {
      host.Type(c == '~' ? KeyEvent::Extended(platform::key::kLeft)
                         : KeyEvent::Ascii(static_cast<uint8_t>(c)));
    }
  }
  std::string Cells(int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += static_cast<char>(machine.Video().Get(kRow - 1, kColumn - 1 + i).character);
    }
    return text;
  }
  int CursorField() const { return machine.Con().ConsoleWhere().column - kColumn + 1; }
};

struct LineCase {
  const char* name;
  int maxLength;
  uint8_t lowest, highest;
  const char* keys;
  bool entered;
  const char* result;  // the text after the call (the old text "old" stays on Esc)
  const char* field;   // the field's cells and the cell after it
  int cursor;          // 1-based position of the cursor in the field when the field returns
};

class LineInputKeys : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineInputKeys, LeavesTextScreenAndCursor) {
  const LineCase& c = GetParam();
  FieldBench bench(c.keys);
  std::string text = "old";
  bool entered = widgets::LineInput(bench.machine, text, c.maxLength, c.lowest, c.highest);
  EXPECT_EQ(entered, c.entered);
  EXPECT_EQ(text, c.result);
  EXPECT_EQ(bench.Cells(c.maxLength + 1), c.field);
  EXPECT_EQ(bench.CursorField(), c.cursor);
  EXPECT_EQ(bench.host.KeysLeft(), 0u);
  EXPECT_EQ(bench.host.Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineInputKeys,
    ::testing::Values(
        // The field starts empty whatever the caller's text is; Esc keeps that text and leaves
        // what was typed on the screen.
        LineCase{"EnterOnEmptyField", 5, 1, 255, "\r", true, "", "     #", 1},
        LineCase{"EscKeepsOldText", 5, 1, 255, "ab\x1b", false, "old", "ab   #", 3},
        LineCase{"TypedTextReturned", 5, 1, 255, "abc\r", true, "abc", "abc  #", 4},
        // In a full field the cursor stays on the last column and each character replaces it.
        LineCase{"SixthCharacterReplacesFifth", 5, 1, 255, "abcdef\r", true, "abcdf", "abcdf#", 5},
        LineCase{"BackspaceAtStartDoesNothing", 5, 1, 255, "\b\b\r", true, "", "     #", 1},
        LineCase{"BackspaceDeletesLeftOfCursor", 5, 1, 255, "abc\b\r", true, "ab", "ab   #", 3},
        LineCase{"BackspaceThenRetype", 5, 1, 255, "abc\b\bxy\r", true, "axy", "axy  #", 4},
        // Full field: Backspace removes the last character and the cursor stays on its column;
        // the next Backspace removes the one before.
        LineCase{"BackspaceInFullField", 3, 1, 255, "abc\b\r", true, "ab", "ab #", 3},
        LineCase{"TwoBackspacesInFullField", 3, 1, 255, "abc\b\b\r", true, "a", "a  #", 2},
        LineCase{"FullFieldBackspaceRetype", 3, 1, 255, "abc\bx\r", true, "abx", "abx#", 3},
        // A one-column field: the cursor never leaves position 1, so Backspace cannot remove.
        LineCase{"OneColumnReplaces", 1, 1, 255, "ab\r", true, "b", "b#", 1},
        LineCase{"OneColumnBackspaceKeeps", 1, 1, 255, "a\b\r", true, "a", "a#", 1},
        LineCase{"OutOfRangeIgnored", 3, '0', '9', "a1 b2\r", true, "12", "12 #", 3},
        LineCase{"ExtendedKeyIgnoredWhole", 5, 1, 255, "a~b\r", true, "ab", "ab   #", 3},
        LineCase{"HighCodesAccepted", 5, 1, 255, "\x82\xff\r", true, "\x82\xff", "\x82\xff   #", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineInput, ControlCodesShowAsGlyphsInTheField) {
  // Codes the console would act on (bell, line feed) are characters of the field like any
  // other: no beep, the cursor stays on the row.
  FieldBench bench("\a\n\r");
  std::string text;
  ASSERT_TRUE(widgets::LineInput(bench.machine, text, 5, 1, 255));
  EXPECT_EQ(text, "\a\n");
  EXPECT_EQ(bench.Cells(3), std::string("\a\n ", 3));
  EXPECT_EQ(bench.host.Bells(), 0);
  EXPECT_EQ(bench.machine.Con().ConsoleWhere().row, FieldBench::kRow);
}

TEST(LineInput, WritesInTheCallersColours) {
  FieldBench bench("ab\r");
  bench.machine.Con().SetTextColour(15);
  bench.machine.Con().SetTextBackground(1);
  std::string text;
  widgets::LineInput(bench.machine, text, 4, 1, 255);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bench.machine.Video().Get(FieldBench::kRow - 1, FieldBench::kColumn - 1 + i).attribute, 0x1F);
  }
  EXPECT_EQ(bench.machine.Video().Get(FieldBench::kRow - 1, FieldBench::kColumn + 3).attribute, 7);
}

struct NumberCase {
  const char* name;
  uint8_t maximum;
  uint8_t old;
  const char* keys;
  uint8_t value;
  const char* field;  // the field's cells and the cell after it
  int bells;
};

class NumberInputKeys : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberInputKeys, GivesValueAndShowsItRightAligned) {
  const NumberCase& c = GetParam();
  FieldBench bench(c.keys);
  uint8_t value = c.old;
  widgets::NumberInput(bench.machine, value, c.maximum);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(bench.Cells(static_cast<int>(std::string(c.field).size())), c.field);
  EXPECT_EQ(bench.host.Bells(), c.bells);
  EXPECT_EQ(bench.host.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NumberInputKeys,
    ::testing::Values(
        NumberCase{"AboveMaximumClamped", 100, 50, "300\r", 100, "100#", 0},
        NumberCase{"OneDigitRightAligned", 100, 50, "7\r", 7, "  7#", 0},
        NumberCase{"EscKeepsOld", 100, 50, "\x1b", 50, " 50#", 0},
        NumberCase{"EscReducesOldAboveMaximum", 100, 200, "\x1b", 100, "100#", 0},
        NumberCase{"NineNineNineToMaximum", 255, 1, "999\r", 255, "255#", 0},
        NumberCase{"ZeroAccepted", 255, 9, "0\r", 0, "  0#", 0},
        NumberCase{"LettersIgnored", 255, 9, "1x2\r", 12, " 12#", 0},
        // An empty entry beeps and asks again.
        NumberCase{"EmptyBeepsThenEsc", 255, 42, "\r\x1b", 42, " 42#", 1},
        NumberCase{"EmptyBeepsThenDigits", 255, 42, "\r\r6\r", 6, "  6#", 2},
        // The field is as wide as the maximum has digits.
        NumberCase{"OneColumnField", 9, 3, "5\r", 5, "5#", 0},
        NumberCase{"OneColumnFieldReplaces", 9, 3, "58\r", 8, "8#", 0},
        NumberCase{"TwoColumnField", 99, 3, "123\r", 13, "13#", 0},
        NumberCase{"MaximumZero", 0, 0, "7\r", 0, "0#", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fennick
