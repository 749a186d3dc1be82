// Row insertion and removal (one channel and all nine, rows 0 and 63 included), block cut, and
// transposition with its refusal, each one undoable step.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editor/undo_history.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using namespace platform::key;
using platform::KeyEvent;
using testing::Harness;

// Every cell says its row (instrument byte) and channel (note byte).
song::Pattern TaggedPattern() {
  song::Pattern p;
  for (int row = 0; row < song::kRows; ++row) {
    // The note is the channel plus 1, so every cell holds a valid note, 1 to 9, and none is empty,
    // not even in row 0, whose instrument byte is 0. A cell that moves to the wrong row or channel
    // therefore shows up in the comparison.
    for (int c = 0; c < song::kChannels; ++c) p.At(row, c) = {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(row), 0, 0, 0};
  }
  return p;
}

// Sets the cursor fields directly and draws nothing. The offset has to agree with the channel, at
// 8 columns a channel: channel 3 gives 24.
void MoveTo(Harness& h, int row, int channel) {
  auto& e = h.tracker.editor;
  e.CursorRow = static_cast<uint16_t>(row);
  e.CurrentChannel = static_cast<uint8_t>(channel);
  e.CursorOffset = static_cast<uint16_t>(8 * channel);
  e.CursorSubColumn = 0;
}

// A booted program showing `pattern`, which is where its history starts.
void Show(Harness& h, const song::Pattern& pattern) {
  h.tracker.editor.WorkPattern = pattern;
  // The pattern was written without a recorded step, so the reset must follow the assignment. From
  // here the step count is 0, and undoing everything leads back to this pattern.
  editor::ResetHistory(h.tracker);
}

enum class RowOp { Insert, Delete };

struct RowCase {
  const char* name;
  KeyEvent key;
  RowOp op;
  bool allChannels;
  int row;
};

// Rows 0 and 63 are the edges: an insertion at row 63 has no row below to shift and only blanks
// that row, and so does a removal there.
const RowCase kRowCases[] = {
    {"InsertAtRow10", KeyEvent::Extended(kIns), RowOp::Insert, false, 10},
    {"InsertAtRow0", KeyEvent::Extended(kIns), RowOp::Insert, false, 0},
    {"InsertAtRow63", KeyEvent::Extended(kIns), RowOp::Insert, false, 63},
    {"AltInsertAtRow10", KeyEvent::Extended(kAltIns), RowOp::Insert, true, 10},
    {"AltNAtRow63", KeyEvent::Extended(kAltN), RowOp::Insert, true, 63},
    {"BackspaceAtRow10", KeyEvent::Ascii(kBackspace), RowOp::Delete, false, 10},
    {"BackspaceAtRow63", KeyEvent::Ascii(kBackspace), RowOp::Delete, false, 63},
    {"AltBackspaceAtRow0", KeyEvent::Extended(kAltBackspace), RowOp::Delete, true, 0},
    {"AltDAtRow30", KeyEvent::Extended(kAltD), RowOp::Delete, true, 30},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowEdits : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowEdits, ShiftTheRowsBelowTheCursorAndUndoInOneStep) {
  const RowCase& c = GetParam();
  const int kChannel = 3;
  Harness h;
  h.BootAndRun();
  const song::Pattern before = TaggedPattern();
  Show(h, before);
  MoveTo(h, c.row, kChannel);
  h.host.Type(c.key);
  h.Run();
  const auto& after = h.tracker.editor.WorkPattern;
  for (int ch = 0; ch < song::kChannels; ++ch) {
    const bool moved = c.allChannels || ch == kChannel;
    for (int r = 0; r < song::kRows; ++r) {
      song::PatternCell want = before.At(r, ch);
      if (moved && r >= c.row) {
        // Inserting at row 10 leaves row 10 blank, puts the old row 10 into row 11 and drops the
        // old row 63. Deleting at row 10 brings the old row 11 up into row 10 and leaves row 63
        // blank.
        const int from = c.op == RowOp::Insert ? r - 1 : r + 1;
        const bool blank = c.op == RowOp::Insert ? r == c.row : r == song::kRows - 1;
        // The blank case must be decided first: for an insertion at row 0 `from` is -1, and for a
        // removal it is 64 at the last row. The conditional keeps either from being used as an
        // index.
        want = blank ? song::PatternCell{} : before.At(from, ch);
      }
      ASSERT_EQ(after.At(r, ch), want) << "row " << r << ", channel " << ch;
    }
  }
  EXPECT_EQ(h.tracker.editor.CursorRow, c.row);  // the cursor stays
  // The view shows the new contents under the cursor: row 63 empty after a removal there, the
  // inserted blank after an insertion.
  EXPECT_EQ(h.Text(16, 8 + 8 * kChannel, 10 + 8 * kChannel), after.At(c.row, kChannel).note ? "D#1" : "---");

  // A single undo has to restore all the shifted rows and also the row that was pushed out or
  // removed.
  h.Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern, before);
}

INSTANTIATE_TEST_SUITE_P(Keys, RowEdits, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutBlock, ClearsWhatF3WouldCopyAndPastesItLater) {
  Harness h;
  h.BootAndRun();
  const song::Pattern before = TaggedPattern();
  Show(h, before);
  auto& e = h.tracker.editor;
  // The start corner is set here with F2, and Alt-X takes the cursor as the opposite corner. Both
  // corners belong to the block, which is rows 4 to 7 of channels 1 and 2.
  MoveTo(h, 4, 1);
  h.Ext(kF2).Run();
  MoveTo(h, 7, 2);
  h.Ext(kAltX).Run();
  EXPECT_EQ(e.BlockState, 2);
  for (int r = 0; r < song::kRows; ++r) {
    for (int c = 0; c < song::kChannels; ++c) {
      const bool inside = r >= 4 && r <= 7 && c >= 1 && c <= 2;
      ASSERT_EQ(e.WorkPattern.At(r, c), inside ? song::PatternCell{} : before.At(r, c)) << r << "," << c;
    }
  }
  // The buffer counts from the block's own top left corner, so pattern cell (7, 2) is at (7 - 4, 2
  // - 1) = (3, 1).
  EXPECT_EQ(e.BlockBuffer.At(0, 0), before.At(4, 1));
  EXPECT_EQ(e.BlockBuffer.At(3, 1), before.At(7, 2));
  EXPECT_EQ(h.Text(13, 16, 18), "---");  // screen row 13 shows pattern row 4

  MoveTo(h, 40, 5);
  h.Ext(kF4).Run();
  // The paste puts the block's top left corner at the cursor, so its last cell lands at (40 + 3, 5
  // + 1).
  EXPECT_EQ(e.WorkPattern.At(43, 6), before.At(7, 2));
  // The paste and the cut are separate steps, hence two undos.
  h.Ext(kAltZ).Ext(kAltZ).Run();
  EXPECT_EQ(e.WorkPattern, before);
}

TEST(CutBlock, WithoutAStartCornerItOnlyDoesWhatF3Does) {
  Harness h;
  h.BootAndRun();
  Show(h, TaggedPattern());
  MoveTo(h, 7, 2);
  h.Ext(kAltX).Run();
  EXPECT_EQ(h.tracker.editor.BlockState, 3);
  EXPECT_EQ(h.tracker.editor.WorkPattern, TaggedPattern());
  // With no F2 before it, nothing is cleared, so no step may be recorded either.
  EXPECT_EQ(h.tracker.history.UndoableSteps(), 0u);
}

// Notes placed in channels 2..4, with the rest empty.
struct Note {
  // Rows and channels count from 0 here, while the refusal message counts voices from 1: channel 3
  // is "voice 4".
  int row, channel, note;
};

struct TransposeCase {
  const char* name;
  std::vector<Note> notes;
  bool block;  // F2 on row 10 channel 2, F3 on row 12 channel 3 first
  KeyEvent key;
  std::vector<Note> expected;  // every cell that holds a note afterwards
  const char* refusal;         // the message on row 4, or nullptr
};

// Without a block the cursor's whole channel, 3, is transposed and notes in channels 2 and 4 stay.
// With one, only rows 10 to 12 of channels 2 and 3 move. The refusals come from 36 + 1 = 37, above
// the top note 36, and from 11 - 12 = -1, below the lowest note 1. The other note in reach could
// have moved, but has to stay as well.
const TransposeCase kTransposeCases[] = {
    {"ChannelUpASemitoneRows0And63", {{0, 3, 1}, {63, 3, 24}, {5, 4, 5}}, false, KeyEvent::Extended(kAltEquals),
     {{0, 3, 2}, {63, 3, 25}, {5, 4, 5}}, nullptr},
    {"ChannelDownWithTheKeypad", {{7, 3, 13}, {8, 2, 13}}, false, KeyEvent::Extended(kAltKeypadMinus),
     {{7, 3, 12}, {8, 2, 13}}, nullptr},
    {"BlockOnlyUpAnOctave", {{10, 2, 1}, {12, 3, 24}, {13, 3, 1}, {11, 4, 1}}, true, KeyEvent::Extended(kAltU),
     {{10, 2, 13}, {12, 3, 36}, {13, 3, 1}, {11, 4, 1}}, nullptr},
    {"KeypadStarIsAnOctaveToo", {{30, 3, 12}}, false, KeyEvent::Extended(kAltKeypadStar), {{30, 3, 24}}, nullptr},
    {"OctaveDownToC1", {{30, 3, 13}}, false, KeyEvent::Extended(kAltSlash), {{30, 3, 1}}, nullptr},
    {"SlashIsOctaveDown", {{30, 3, 36}}, false, KeyEvent::Extended(kAltSlash), {{30, 3, 24}}, nullptr},
    {"NotesBeyondB3FromAFileAreLeftAlone", {{1, 3, 40}, {2, 3, 35}}, false, KeyEvent::Extended(kAltKeypadPlus),
     {{1, 3, 40}, {2, 3, 36}}, nullptr},
    {"RefusedAboveB3", {{2, 3, 20}, {63, 3, 36}}, false, KeyEvent::Extended(kAltEquals), {{2, 3, 20}, {63, 3, 36}},
     "Not transposed: B-3 (row 63, voice 4) would go above B-3 - press a key"},
    {"RefusedBelowC1InTheBlock", {{10, 2, 20}, {12, 3, 11}, {40, 3, 1}}, true, KeyEvent::Extended(kAltSlash),
     {{10, 2, 20}, {12, 3, 11}, {40, 3, 1}}, "Not transposed: A#1 (row 12, voice 4) would go below C-1 - press a key"},
};

void PrintTo(const TransposeCase& c, std::ostream* os) { *os << c.name; }

class Transpose : public ::testing::TestWithParam<TransposeCase> {};

TEST_P(Transpose, MovesEveryNoteOrNone) {
  const TransposeCase& c = GetParam();
  Harness h;
  h.BootAndRun();
  song::Pattern p;
  // The instrument and effect bytes are filled so that the comparison of whole cells also shows
  // that transposing changes nothing but the note.
  for (const Note& n : c.notes) p.At(n.row, n.channel) = {static_cast<uint8_t>(n.note), 1, 3, 0, 7};
  Show(h, p);
  if (c.block) {
    MoveTo(h, 10, 2);
    h.Ext(kF2).Run();
    MoveTo(h, 12, 3);
    h.Ext(kF3).Run();
  }
  // The cursor ends on row 20, outside the block, so the block cases show that the block decides
  // what is moved and not the cursor.
  MoveTo(h, 20, 3);
  h.host.Type(c.key);
  h.Run();
  if (c.refusal) {
    // The text is padded to the full 80 columns, so anything left over on the row beside the
    // message fails the test.
    EXPECT_EQ(h.Row(4), std::string(c.refusal) + std::string(80 - std::string(c.refusal).size(), ' '));
    // Enter answers the "press a key" of the message, which must then vanish from the row, before
    // Alt-Z is sent below.
    h.Key(kEnter).Run();
    EXPECT_EQ(h.Text(4, 1, 20), std::string(20, ' '));
  }
  song::Pattern want;
  for (const Note& n : c.expected) want.At(n.row, n.channel) = {static_cast<uint8_t>(n.note), 1, 3, 0, 7};
  EXPECT_EQ(h.tracker.editor.WorkPattern, want);
  // A refusal is no step; a transpose is one.
  EXPECT_EQ(h.tracker.history.UndoableSteps(), c.refusal ? 0u : 1u);
  // After a transpose this takes back the one step. After a refusal there is nothing to undo, and
  // the pattern must still be the one shown at the start.
  h.Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern, p);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transpose, ::testing::ValuesIn(kTransposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fennick
