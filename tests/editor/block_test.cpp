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

}  // namespace
}  // namespace fennick
