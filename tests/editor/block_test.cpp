// Block mark and paste: the state F2 and F3 leave behind, what F3 copies, and the paste with
// its clipping at channel 8 and row 63.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/pattern_view.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using namespace platform::key;
using testing::Harness;

// A pattern whose every cell tells where it came from.
song::Pattern NumberedPattern() {
  song::Pattern p;
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 9; ++channel) {
      p.At(row, channel) = {static_cast<uint8_t>(row % 36 + 1), static_cast<uint8_t>(channel + 1),
                            static_cast<uint8_t>(row % 16), static_cast<uint8_t>(row / 16),
                            static_cast<uint8_t>(channel)};
    }
  }
  return p;
}

int e_state(const Harness& h) { return h.tracker.editor.BlockState; }

// The message row without its trailing blanks.
std::string Notice(const Harness& h) {
  std::string row = h.Row(4);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

void MoveTo(Harness& h, int row, int channel) {
  auto& e = h.tracker.editor;
  e.CursorRow = static_cast<uint16_t>(row);
  e.CurrentChannel = static_cast<uint8_t>(channel);
  e.CursorOffset = static_cast<uint16_t>(8 * channel);
  e.CursorSubColumn = 0;
}

struct StateCase {
  const char* name;
  std::vector<uint8_t> keys;  // F2 / F3 presses, all on the same cell
  int state;
  bool copied;  // the last F3 made a copy
};

const StateCase kStateCases[] = {
    {"F3AfterStart", {kF3}, 3, false},
    {"F3Twice", {kF3, kF3}, 0, false},
    {"F2", {kF2}, 1, false},
    {"F2F3", {kF2, kF3}, 2, true},
    {"F2F3F3", {kF2, kF3, kF3}, 1, false},
    {"F2F3F3F3", {kF2, kF3, kF3, kF3}, 2, true},
    {"F2F3F2", {kF2, kF3, kF2}, 1, false},
    {"F3F2F3", {kF3, kF2, kF3}, 2, true},
    {"F2F2F3", {kF2, kF2, kF3}, 2, true},
};

class BlockStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(BlockStates, FollowTheKeys) {
  const StateCase& c = GetParam();
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  e.WorkPattern = NumberedPattern();
  MoveTo(h, 20, 4);
  for (uint8_t key : c.keys) {
    e.BlockBuffer = song::Pattern{};  // so that only the last key's copy shows
    h.Ext(key).Run();
  }
  EXPECT_EQ(e.BlockState, c.state);
  EXPECT_EQ(e.BlockBuffer.At(0, 0) == e.WorkPattern.At(20, 4), c.copied);
  // F4 pastes only in state 2, always redraws; paste into an empty pattern to see it.
  e.WorkPattern = song::Pattern{};
  h.tracker.Video().PutCharacter(15, 8, 'X');  // row 16, column 9: a redraw puts it back
  MoveTo(h, 0, 0);
  h.Ext(kF4).Run();
  EXPECT_EQ(e.WorkPattern.At(0, 0).Empty(), c.state != 2);
  EXPECT_NE(h.Character(16, 9), 'X');
}

INSTANTIATE_TEST_SUITE_P(Sequences, BlockStates, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Block, CopyStartsAtTheBufferCornerAndPasteClipsAtChannel8AndRow63) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  const song::Pattern source = NumberedPattern();
  e.WorkPattern = source;
  MoveTo(h, 4, 1);
  h.Ext(kF2).Run();
  MoveTo(h, 7, 2);
  h.Ext(kF3).Run();
  ASSERT_EQ(e.BlockState, 2);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 2; ++j) EXPECT_EQ(e.BlockBuffer.At(i, j), source.At(4 + i, 1 + j));
  }
  EXPECT_TRUE(e.BlockBuffer.At(0, 2).Empty());
  EXPECT_TRUE(e.BlockBuffer.At(4, 0).Empty());

  e.WorkPattern = song::Pattern{};
  MoveTo(h, 62, 8);
  h.Ext(kF4).Run();
  song::Pattern expected;
  expected.At(62, 8) = source.At(4, 1);
  expected.At(63, 8) = source.At(5, 1);
  EXPECT_EQ(e.WorkPattern, expected);
  EXPECT_EQ(e.BlockState, 2);
  EXPECT_EQ(e.CursorRow, 62);
  EXPECT_EQ(h.Text(16, 1, 5), "█  62");
}

TEST(Block, EndBeforeStartCopiesAndPastesNothing) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  e.WorkPattern = NumberedPattern();
  MoveTo(h, 10, 3);
  h.Ext(kF2).Run();
  MoveTo(h, 5, 3);
  h.Ext(kF3).Run();
  EXPECT_EQ(e.BlockState, 2);
  EXPECT_EQ(e.BlockBuffer, song::Pattern{});
  const song::Pattern before = e.WorkPattern;
  MoveTo(h, 0, 0);
  h.Ext(kF4).Run();
  EXPECT_EQ(e.WorkPattern, before);
}

TEST(Block, PastingOverItselfChangesNothingAndRepeats) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  const song::Pattern source = NumberedPattern();
  e.WorkPattern = source;
  MoveTo(h, 30, 2);
  h.Ext(kF2).Run();
  MoveTo(h, 40, 6);
  h.Ext(kF3).Run();
  MoveTo(h, 30, 2);
  h.Ext(kF4).Run();
  EXPECT_EQ(e.WorkPattern, source);
  // The same block again, one row and one channel further: overlapping its own source.
  MoveTo(h, 31, 3);
  h.Ext(kF4).Run();
  for (int r = 0; r <= 10; ++r) {
    for (int c = 0; c <= 4; ++c)
      ASSERT_EQ(e.WorkPattern.At(31 + r, 3 + c), source.At(30 + r, 2 + c));
  }
  EXPECT_EQ(e.WorkPattern.At(30, 2), source.At(30, 2));
}

TEST(Block, SingleCellCopiedIntoAnotherPattern) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  e.WorkPattern.At(9, 5) = {20, 3, 10, 1, 2};
  MoveTo(h, 9, 5);
  h.Ext(kF2).Ext(kF3).Ext(kPgDn).Run();
  ASSERT_EQ(e.CurrentPattern, 1);
  MoveTo(h, 0, 0);
  h.Ext(kF4).Run();
  song::Pattern expected;
  expected.At(0, 0) = {20, 3, 10, 1, 2};
  EXPECT_EQ(e.WorkPattern, expected);
  EXPECT_EQ(h.Text(16, 8, 14), "G-23A12");
}

// Shift with the arrows: a corner fixed at the cursor, the rectangle to the cursor made the ready
// block (copied as F3 copies), never wrapping at the pattern's edges.
TEST(Selection, ShiftArrowsMakeAReadyBlockThatF4AndTheTranspositionsUse) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  const song::Pattern source = NumberedPattern();
  e.WorkPattern = source;
  MoveTo(h, 62, 7);
  h.Ext(kShiftDown).Ext(kShiftDown).Ext(kShiftDown).Ext(kShiftRight).Ext(kShiftRight).Run();
  EXPECT_EQ(e.CursorRow, 63);
  EXPECT_EQ(e.CurrentChannel, 8);
  ASSERT_EQ(e.BlockState, 2);
  EXPECT_EQ(std::vector<int>({e.BlockStartRow, e.BlockEndRow, e.BlockStartChannel, e.BlockEndChannel}),
            std::vector<int>({62, 63, 7, 8}));
  EXPECT_EQ(Notice(h), "Selected and copied rows 62-63 of channels 8-9");
  // Back up past the corner: the corner stays, the block turns round it.
  h.Ext(kShiftUp).Ext(kShiftUp).Ext(kShiftUp).Ext(kShiftLeft).Ext(kShiftLeft).Run();
  EXPECT_EQ(std::vector<int>({e.BlockStartRow, e.BlockEndRow, e.BlockStartChannel, e.BlockEndChannel}),
            std::vector<int>({60, 62, 6, 7}));
  EXPECT_EQ(e.BlockBuffer.At(0, 0), source.At(60, 6));
  EXPECT_EQ(e.BlockBuffer.At(2, 1), source.At(62, 7));

  h.Ext(kAltEquals).Run();  // the block's notes only
  EXPECT_EQ(e.WorkPattern.At(61, 6).note, source.At(61, 6).note + 1);
  EXPECT_EQ(e.WorkPattern.At(61, 5), source.At(61, 5));
  EXPECT_EQ(Notice(h), "Transposed rows 60-62 of channels 7-8 by +1");

  e.WorkPattern = song::Pattern{};
  MoveTo(h, 0, 0);
  h.Ext(kF4).Run();  // the copy as selected, before the transposition
  EXPECT_EQ(e.WorkPattern.At(2, 1), source.At(62, 7));
  EXPECT_EQ(Notice(h), "Pasted into rows 0-2 of channels 1-2");
}

TEST(Selection, DelClearsAnOpenSelectionInOneUndoStepAndACellOtherwise) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  const song::Pattern source = NumberedPattern();
  e.WorkPattern = source;
  MoveTo(h, 10, 2);
  h.Ext(kShiftDown).Ext(kShiftRight).Ext(kDel).Run();
  for (int r = 10; r <= 11; ++r) {
    for (int c = 2; c <= 3; ++c) EXPECT_TRUE(e.WorkPattern.At(r, c).Empty()) << r << " " << c;
  }
  EXPECT_EQ(e.WorkPattern.At(12, 2), source.At(12, 2));
  EXPECT_EQ(e.CursorRow, 11) << "the cursor stays";
  EXPECT_EQ(Notice(h), "Cleared rows 10-11 of channels 3-4");
  h.Ext(kAltZ).Run();
  EXPECT_EQ(e.WorkPattern, source) << "one undo brings the four cells back";
  // The selection closed with the Del: the next Del clears one cell and moves down.
  e.WorkPattern = source;
  MoveTo(h, 20, 0);
  h.Ext(kShiftDown).Ext(kRight).Ext(kDel).Run();
  EXPECT_EQ(e.WorkPattern.At(20, 0), source.At(20, 0));
  EXPECT_TRUE(e.WorkPattern.At(21, 0).Empty());
  EXPECT_EQ(e.CursorRow, 22);
  EXPECT_EQ(Notice(h), "") << "the next key took the notice away";
}

TEST(Selection, AltXCutsAnOpenSelectionAndAltBMakesThePlainArrowsSelect) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  const song::Pattern source = NumberedPattern();
  e.WorkPattern = source;
  MoveTo(h, 5, 4);
  h.Ext(kAltB).Ext(kDown).Ext(kDown).Ext(kAltX).Run();
  EXPECT_EQ(std::vector<int>({e.BlockStartRow, e.BlockEndRow, e.BlockStartChannel, e.BlockEndChannel}),
            std::vector<int>({5, 7, 4, 4}));
  for (int r = 5; r <= 7; ++r) EXPECT_TRUE(e.WorkPattern.At(r, 4).Empty());
  EXPECT_EQ(e.BlockBuffer.At(2, 0), source.At(7, 4)) << "the cut cells are held for F4";
  EXPECT_EQ(e.BlockState, 2);
  EXPECT_EQ(Notice(h), "Cut rows 5-7 of channel 5");
  EXPECT_FALSE(e.ArrowsSelect) << "another key ended it";
  h.Ext(kDown).Run();
  EXPECT_EQ(e.CursorRow, 8);
  EXPECT_EQ(e.BlockEndRow, 7) << "a plain arrow moves again";
}

TEST(Block, DrawnOnlyInThePatternItWasMarkedIn) {
  Harness h;
  h.BootAndRun();
  MoveTo(h, 0, 0);
  h.Ext(kF2).Run();
  EXPECT_EQ(h.Attribute(16, 8), 0x57) << "the start cell, empty fields light grey on magenta";
  h.Ext(kPgDn).Run();
  EXPECT_EQ(h.Attribute(16, 8), 0x70);
  h.Ext(kPgUp).Ext(kF3).Ext(kF3).Run();
  EXPECT_EQ(e_state(h), 1);
  EXPECT_EQ(Notice(h), "Block withdrawn: F3 marks its end again");
}

}  // namespace
}  // namespace fennick
