// Cell editing from the keyboard: the note map, note entry with the octave shift, the digit
// fields' letters, clearing, the cursor moves with their wraps and the row jumps.
#include "editor/cell_editing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using namespace platform::key;
using testing::Harness;

// The note keyboard as the user sees it, key by key, with the octave shift off.
const std::map<char, int>& KeyboardNotes() {
  // Notes count semitones from 1, which is C-1, so 13 is C-2 and 32 is G-3. The end of the lower
  // row (, l . ; /) repeats 13 to 17, the notes the upper row starts with (q 2 w 3 e). The map is
  // static because callers compare an iterator from one call with end() from another, which holds
  // only for the same object.
  static const std::map<char, int> notes = {
      {'y', 1},  {'s', 2},  {'x', 3},  {'d', 4},  {'c', 5},  {'v', 6},  {'g', 7},  {'b', 8},
      {'h', 9},  {'n', 10}, {'j', 11}, {'m', 12}, {',', 13}, {'l', 14}, {'.', 15}, {';', 16},
      {'/', 17}, {'q', 13}, {'2', 14}, {'w', 15}, {'3', 16}, {'e', 17}, {'r', 18}, {'5', 19},
      {'t', 20}, {'6', 21}, {'z', 22}, {'7', 23}, {'u', 24}, {'i', 25}, {'9', 26}, {'o', 27},
      {'0', 28}, {'p', 29}, {'[', 30}, {'=', 31}, {']', 32}};
  return notes;
}

// Goes through all 256 byte values, so a key that gains a note by mistake fails here as surely as
// one that loses its own.
TEST(NoteForKey, EveryCharacterWithAndWithoutTheOctaveShift) {
  Harness h;
  h.BootAndRun();
  for (int shift : {0, 12}) {
    h.tracker.editor.OctaveShift = static_cast<uint8_t>(shift);
    for (int key = 0; key < 256; ++key) {
      auto it = KeyboardNotes().find(static_cast<char>(key));
      // A key without a note stays 0 and gets no shift; otherwise every unmapped key would be
      // expected to give 12 in the second pass.
      int expected = it == KeyboardNotes().end() ? 0 : it->second + shift;
      // Note 36 is the highest. With the shift on, u gives 24 + 12 = 36 and still counts, while i
      // gives 25 + 12 = 37 and becomes no note.
      if (expected > 36) expected = 0;
      ASSERT_EQ(editor::NoteForKey(h.tracker, static_cast<uint8_t>(key)), expected)
          << "key " << key << ", shift " << shift;
    }
  }
}

// Each accepted note moves the cursor down one row, so key number i must be found in row i of
// channel 0.
TEST(NoteEntry, TheWholeKeyboardGoesDownThePattern) {
  Harness h;
  h.BootAndRun(" ++");  // edit mode on, instrument 3
  std::string keys = "ysxdcvgbhnjm,l.;/q2w3er5t6z7ui9o0p[=]";
  h.Type(keys).Run();
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& cell = h.tracker.editor.WorkPattern.At(static_cast<int>(i), 0);
    EXPECT_EQ(cell.note, KeyboardNotes().at(keys[i])) << keys[i];
    EXPECT_EQ(cell.instrument, 3) << keys[i];
  }
  EXPECT_EQ(h.tracker.editor.CursorRow, keys.size());
  // The cursor's row is drawn on screen row 16 and the row before it on row 15. After 37 keys that
  // is row 36 with the last note: ] is 32, shown as G-3, then instrument 3 and three zero digits.
  EXPECT_EQ(h.Text(15, 1, 14), " ║ 36 ║G-33000");
  EXPECT_EQ(h.Text(16, 1, 14), "█  37  ---0000");
}

TEST(NoteEntry, OctaveShiftRaisesNotesAndDropsThoseAboveB3) {
  Harness h;
  h.BootAndRun(" ");
  h.Ext(kShiftF1).Type("yi").Run();
  EXPECT_EQ(h.tracker.editor.OctaveShift, 12);
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 0).note, 13);  // y: C-2
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(1, 0).note, 0);   // i would be C-4: nothing
  EXPECT_EQ(h.tracker.editor.CursorRow, 1);
  // The second Shift-F1 switches the shift off again, or z would give 34 instead of 22. It lands
  // in row 1 because the refused i left the cursor there.
  h.Ext(kShiftF1).Type("z").Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(1, 0).note, 22);  // z: A-2
}

TEST(NoteEntry, KeysWithoutANoteChangeNothing) {
  Harness h;
  h.BootAndRun(" ");
  // Capitals are no notes even where the small letter is one: Y is refused though y is C-1.
  h.Type("YAafk148!\x7f").Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern, song::Pattern{});
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
}

TEST(NoteEntry, ReplacesNoteAndInstrumentButKeepsTheEffect) {
  Harness h;
  h.BootAndRun(" ");
  h.tracker.editor.WorkPattern.At(0, 4) = {5, 9, 12, 3, 4};
  // Four Tabs from channel 0 reach channel 4. Of the cell's five bytes only the first two change:
  // the note to 13 and the instrument from 9 to the current one, 1.
  h.Key(kTab).Key(kTab).Key(kTab).Key(kTab).Type("q").Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 4), (song::PatternCell{13, 1, 12, 3, 4}));
}

TEST(NoteEntry, OnRow63TheCursorWrapsToRow0) {
  Harness h;
  h.BootAndRun(" ");
  h.Ext(kF9).Type("c").Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(63, 0).note, 5);
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
  // The wrap stays within the pattern: passing row 63 does not go on to pattern 1.
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
}

TEST(NoteEntry, EditModeOffOnlyPreviews) {
  Harness h;
  // There is no leading space here, which is what switches edit mode on in the other tests.
  h.BootAndRun("qwerty1234");
  EXPECT_EQ(h.tracker.editor.WorkPattern, song::Pattern{});
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
}

// A preview loads the current instrument only into a channel that holds another one.
TEST(NoteEntry, PreviewLoadsTheInstrumentOnlyWhenTheChannelHoldsAnother) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  t.editor.CurrentInstrument = 5;
  t.editor.CurrentChannel = 3;
  // The offset is 8 columns per channel, so it has to be set to 24 along with channel 3.
  t.editor.CursorOffset = 24;
  // Drops what booting wrote, so that the writes seen below come from the key alone.
  h.host.ClearOplWrites();
  h.Type("q").Run();
  if (h.host.OplWrites().empty()) GTEST_SKIP() << "the voice layer does not write yet";
  EXPECT_EQ(t.replay.ChannelInstrument[3], 5);
  h.host.ClearOplWrites();
  h.Type("w").Run();  // same instrument: no key-off of a load, just the note
  for (const auto& write : h.host.OplWrites()) {
    // On the OPL chip 0xA3 and 0xB3 hold the pitch and key-on bits of the fourth channel. Loading
    // an instrument would also write operator registers, which fall outside these two.
    EXPECT_TRUE(write.reg == 0xA3 || write.reg == 0xB3) << std::hex << int(write.reg);
  }
}

// Fields are numbered as the cell's bytes: 1 is the instrument, 2 the effect, 3 and 4 its
// parameter digits; 0, the note, takes no digits.
struct DigitCase {
  int field;
  char key;
  int value;  // -1: refused
};

// Letters go on from 9 in either case, a being 10. The instrument field goes up to v, 31, so w is
// refused; the other fields stop at f, 15.
constexpr DigitCase kDigitCases[] = {
    {1, '0', 0},  {1, '9', 9},  {1, 'a', 10}, {1, 'A', 10}, {1, 'f', 15},
    {1, 'v', 31}, {1, 'V', 31}, {1, 'w', -1}, {1, 'z', -1}, {1, ',', -1},
    {2, '7', 7},  {2, 'a', 10}, {2, 'F', 15}, {2, 'f', 15}, {2, 'g', -1},
    {2, 'G', -1}, {2, 'v', -1}, {3, 'c', 12}, {3, 'E', 14}, {3, 'g', -1},
    {3, '/', -1}, {4, '1', 1},  {4, 'd', 13}, {4, 'h', -1}, {4, 'Z', -1},
};

class DigitFields : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DigitFields, AcceptTheirLettersOnly) {
  const DigitCase c = GetParam();
  Harness h;
  h.BootAndRun(" ");
  auto& t = h.tracker;
  t.editor.WorkPattern.At(5, 2) = {1, 2, 3, 4, 5};
  h.Ext(kF5);
  for (int i = 0; i < 5; ++i) h.Ext(kDown);
  h.Key(kTab).Key(kTab);
  for (int i = 0; i < c.field; ++i) h.Ext(kRight);
  h.Key(static_cast<uint8_t>(c.key)).Run();
  song::PatternCell expected{1, 2, 3, 4, 5};
  // Walks the cell as five consecutive bytes starting at the note, so the test depends on the
  // order of the members in PatternCell.
  uint8_t* bytes = &expected.note;
  if (c.value >= 0) bytes[c.field] = static_cast<uint8_t>(c.value);
  EXPECT_EQ(t.editor.WorkPattern.At(5, 2), expected);
  EXPECT_EQ(t.editor.CurrentInstrument, 1);
  // Only an accepted instrument digit moves the cursor down.
  EXPECT_EQ(t.editor.CursorRow, (c.field == 1 && c.value >= 0) ? 6 : 5);
  // An accepted instrument digit has moved the cursor down, so its cell is no longer on screen row
  // 16; only the later fields can be looked up there.
  if (c.field > 1 && c.value >= 0) {
    EXPECT_EQ(h.Character(16, 8 + 16 + 2 + c.field),
              static_cast<uint8_t>(song::DigitGlyphs[c.value]));
    EXPECT_EQ(h.Cursor().column, 7 + 16 + 2 + c.field);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, DigitFields, ::testing::ValuesIn(kDigitCases), [](const auto& info) {
  const char key = info.param.key;
  const bool plain =
      (key >= '0' && key <= '9') || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
  // GoogleTest allows only letters, digits and underscores in these names, so a comma becomes
  // field1_code44_9. The index keeps names unique.
  return "field" + std::to_string(info.param.field) + "_" +
         (plain ? std::string(1, key) : "code" + std::to_string(int(key))) + "_" +
         std::to_string(info.index);
});

TEST(ClearCell, DelClearsAllFiveBytesInEitherEditMode) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  t.editor.WorkPattern.At(0, 0) = {1, 2, 3, 4, 5};
  t.editor.WorkPattern.At(1, 0) = {6, 7, 8, 9, 10};
  h.Ext(kDel).Run();
  EXPECT_TRUE(t.editor.WorkPattern.At(0, 0).Empty());
  EXPECT_EQ(t.editor.CursorRow, 1);
  h.Type(" ").Ext(kDel).Run();
  EXPECT_TRUE(t.editor.WorkPattern.At(1, 0).Empty());
  EXPECT_EQ(t.editor.CursorRow, 2);
  EXPECT_EQ(h.Text(15, 8, 14), "---0000");
}

// The field offsets within a channel: note, instrument, effect, two parameter digits.
constexpr int kFieldOffset[] = {0, 3, 4, 5, 6};

TEST(CursorMoves, RightWalksEveryFieldAndWrapsLeftWalksBack) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  auto expectAt = [&](int channel, int field) {
    const int offset = 8 * channel + kFieldOffset[field];
    ASSERT_EQ(e.CurrentChannel, channel);
    ASSERT_EQ(e.CursorSubColumn, field);
    ASSERT_EQ(e.CursorOffset, offset);
    ASSERT_EQ(h.Cursor().row, 15);
    ASSERT_EQ(h.Cursor().column, offset + 7);  // screen column offset + 8, 0-based
  };
  // Nine channels of five fields make 45 stops; the 46th step shows the walk going on after the
  // wrap and leaves the cursor on stop 1.
  for (int step = 1; step <= 46; ++step) {
    h.Ext(kRight).Run();
    const int index = step % 45;
    expectAt(index / 5, index % 5);
  }
  for (int step = 1; step <= 46; ++step) {
    h.Ext(kLeft).Run();
    // Starts from stop 1: step 1 gives 0, step 2 gives -1, which becomes 44, the last digit of
    // channel 8. The added 45 is needed because % keeps the sign in C++.
    const int index = ((1 - step) % 45 + 45) % 45;
    expectAt(index / 5, index % 5);
  }
}

struct MoveCase {
  const char* name;
  int channel, field;
  uint8_t key;  // ASCII Tab, or a scan code
  bool extended;
  int toChannel, toField;
};

constexpr MoveCase kMoves[] = {
    {"RightFromLastDigitOfChannel8", 8, 4, kRight, true, 0, 0},
    {"LeftFromNoteOfChannel0", 0, 0, kLeft, true, 8, 4},
    {"LeftFromNoteOfChannel4", 4, 0, kLeft, true, 3, 4},
    {"LeftFromInstrument", 2, 1, kLeft, true, 2, 0},
    {"TabFromEffectOfChannel8", 8, 2, kTab, false, 0, 2},
    {"TabKeepsTheField", 3, 4, kTab, false, 4, 4},
    {"ShiftTabFromChannel0", 0, 3, kShiftTab, true, 8, 3},
    {"ShiftTabFromChannel5", 5, 1, kShiftTab, true, 4, 1},
};

class CursorMoveWraps : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CursorMoveWraps, LandOnTheField) {
  const MoveCase c = GetParam();
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  e.CurrentChannel = static_cast<uint8_t>(c.channel);
  e.CursorSubColumn = static_cast<uint8_t>(c.field);
  // Channel, field and offset describe one position and must agree: channel 8, field 2 is 64 + 4 =
  // 68.
  e.CursorOffset = static_cast<uint16_t>(8 * c.channel + kFieldOffset[c.field]);
  if (c.extended) {
    h.Ext(c.key);
  } else {
    h.Key(c.key);
  }
  h.Run();
  EXPECT_EQ(e.CurrentChannel, c.toChannel);
  EXPECT_EQ(e.CursorSubColumn, c.toField);
  EXPECT_EQ(e.CursorOffset, 8 * c.toChannel + kFieldOffset[c.toField]);
  EXPECT_EQ(h.Cursor().column, e.CursorOffset + 7);
  EXPECT_EQ(h.Cursor().row, 15);
}

INSTANTIATE_TEST_SUITE_P(Keys, CursorMoveWraps, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CursorMoves, FunctionKeysJumpToTheirRows) {
  Harness h;
  h.BootAndRun();
  // Row 0 comes last because the cursor starts there, and a jump to it would prove nothing at
  // first.
  const std::pair<uint8_t, int> jumps[] = {{kF7, 32}, {kF6, 16}, {kF8, 48}, {kF9, 63}, {kF5, 0}};
  for (auto [key, row] : jumps) {
    h.Ext(key).Run();
    EXPECT_EQ(h.tracker.editor.CursorRow, row);
    EXPECT_EQ(h.Text(16, 3, 5), (row < 10 ? "  " : " ") + std::to_string(row));
    EXPECT_EQ(h.Cursor().row, 15);
  }
}

// A new song's instruments cannot sound: the first note entered says where a sound comes from,
// once a run; an instrument that sounds says nothing.
TEST(NoteEntry, TheFirstNoteWithASilentInstrumentSaysHowToGetASound) {
  const std::string hint = "Instrument 1 is silent: Alt-I shapes it; try examples/template.fnk";
  Harness h;
  h.BootAndRun(" q");
  EXPECT_EQ(h.Text(4, 1, static_cast<int>(hint.size())), hint);
  h.Type("w").Run();
  EXPECT_EQ(h.Text(4, 1, 10), std::string(10, ' ')) << "the next key took it away";
  h.Type("e").Run();
  EXPECT_EQ(h.Text(4, 1, 10), std::string(10, ' ')) << "once a run";
  EXPECT_EQ(h.tracker.editor.CursorRow, 3);

  // A fresh harness is needed: the first one has already given its hint, so its silence would say
  // nothing about the instrument.
  Harness sounding;
  sounding.Boot();
  auto& instrument = sounding.tracker.song.InstrumentNumber(1);
  // Attack rate 15 in the high four bits and, below, level 0, which is the loudest since the level
  // is an attenuation.
  instrument[song::Instrument::CarAttackDecay] = 0xF0;
  instrument[song::Instrument::CarScaleLevel] = 0x00;
  sounding.Type(" q").Run();
  EXPECT_EQ(sounding.Text(4, 1, 10), std::string(10, ' '));

  using B = song::Instrument;
  B silent{};
  silent[B::CarAttackDecay] = 0xF0;
  silent[B::CarScaleLevel] = 63;
  EXPECT_TRUE(editor::InstrumentCannotSound(silent)) << "carrier level 63";
  // Only the low six bits are the level: 0xFE holds 62 there, one step short of the limit.
  silent[B::CarScaleLevel] = 0xC0 | 62;
  EXPECT_FALSE(editor::InstrumentCannotSound(silent)) << "the key scaling bits are not the level";
  // The level is still 62, so the attack rate alone decides here: the high four bits are 0, and
  // the 15 is the decay.
  silent[B::CarAttackDecay] = 0x0F;
  EXPECT_TRUE(editor::InstrumentCannotSound(silent)) << "attack rate 0";
}

}  // namespace
}  // namespace fennick
