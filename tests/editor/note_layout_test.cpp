// The note keys' two layouts: the US one is the default one with y and z exchanged, in the
// pattern editor, in the instrument maker's preview and in the keys the program tells its host.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/cell_editing.h"
#include "editor/note_keys.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using editor::NoteLayout;
using testing::Harness;
namespace key = platform::key;

// The exchange is its own inverse, so one function serves in both directions. Only lower case is
// exchanged: 'Y' and 'Z' come back unchanged.
uint8_t Exchanged(uint8_t code) {
  if (code == 'y') return 'z';
  if (code == 'z') return 'y';
  return code;
}

TEST(NoteLayout, QwertyIsTheDefaultLayoutWithYAndZExchanged) {
  for (int shift : {0, 12}) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<uint8_t>(code);
      ASSERT_EQ(editor::NoteForKey(NoteLayout::Qwerty, shift, c),
                editor::NoteForKey(NoteLayout::Qwertz, shift, Exchanged(c)))
          << "key " << code << ", shift " << shift;
    }
  }
  // The sweep above only compares the layouts with each other and would pass if both gave 0 for
  // every key. These lines pin real notes: 1 is C-1 and 22 is A-2.
  EXPECT_EQ(editor::NoteForKey(NoteLayout::Qwerty, 0, 'z'), 1);
  EXPECT_EQ(editor::NoteForKey(NoteLayout::Qwerty, 0, 'y'), 22);
  EXPECT_EQ(editor::NoteForKey(NoteLayout::Qwertz, 0, 'y'), 1);
  EXPECT_EQ(editor::NoteForKey(NoteLayout::Qwerty, 0, 'Z'), 0) << "upper case gives no note";
}

TEST(NoteKeys, EachNoteOfTheWindowHasTheLowestKeyThatPlaysItAndNoOtherHasOne) {
  struct Case {
    NoteLayout layout;
    int shift;
    // A shift of 12 moves the reach up an octave: 1..32 would become 13..44, but it is cut at 36,
    // the highest note.
    int lowest, highest;  // the notes the keys reach
    // 0 means that no key reaches the note, as for C-1 under a shift of 12. At shift 0 both ','
    // and 'q' play C-2, and ',' is expected because its code is lower.
    uint8_t keyOfC1, keyOfC2;
  };
  const Case cases[] = {
      {NoteLayout::Qwertz, 0, 1, 32, 'y', ','},
      {NoteLayout::Qwerty, 0, 1, 32, 'z', ','},
      {NoteLayout::Qwertz, 12, 13, 36, 0, 'y'},
      {NoteLayout::Qwerty, 12, 13, 36, 0, 'z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(editor::NameOf(c.layout)) + " shift " + std::to_string(c.shift));
    const editor::NoteKeys keys = editor::KeysOfNotes(c.layout, c.shift);
    for (int note = 1; note <= 36; ++note) {
      const uint8_t k = keys[static_cast<size_t>(note - 1)];
      if (note < c.lowest || note > c.highest) {
        EXPECT_EQ(k, 0) << "note " << note;
        continue;
      }
      ASSERT_NE(k, 0) << "note " << note;
      EXPECT_EQ(editor::NoteForKey(c.layout, c.shift, k), note);
      // Every code below k is tried, which proves that k is the lowest. Code 0 is left out because
      // it stands for "no key".
      for (int lower = 1; lower < k; ++lower) {
        EXPECT_NE(editor::NoteForKey(c.layout, c.shift, static_cast<uint8_t>(lower)), note)
            << "key " << lower << " plays note " << note << " too and is lower";
      }
    }
    // The table is indexed by note - 1, so entry 12 is note 13, C-2.
    EXPECT_EQ(keys[0], c.keyOfC1);
    EXPECT_EQ(keys[12], c.keyOfC2);
  }
}

TEST(NoteLayout, AQwertyRunEntersAndPreviewsFromZAndSaysSoOnTheTitleScreen) {
  Harness h;
  shell::StartOptions options;
  options.showTitle = true;
  options.keyLayout = NoteLayout::Qwerty;
  h.Boot(options);
  EXPECT_EQ(h.Row(23), "│       Note keys in their US places (--keys qwerty): z is C-1, q is C-2       │");
  h.Key(key::kEnter).Key(key::kSpace).Type("zxyq").Run();  // the title away, edit mode on
  // Each note entered moves the cursor down a row, so the four keys fill rows 0 to 3. The 'y'
  // tells the layouts apart: it gives 22 here but 1 under Qwertz.
  const int expected[] = {1, 3, 22, 13};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(h.tracker.editor.WorkPattern.At(row, 0).note, expected[row]) << "row " << row;
  }
  // The instrument maker's preview reads the same map.
  h.Ext(key::kAltI).Type("z").Run();
  EXPECT_EQ(h.Text(20, 3, 5), "C-1");
  h.Type("y").Run();
  EXPECT_EQ(h.Text(20, 3, 5), "A-2");
}

TEST(NoteLayout, TheDefaultTitleScreenKeepsItsFreeRowEmpty) {
  Harness h;
  h.Boot(true);
  EXPECT_EQ(h.Row(23), "│" + std::string(78, ' ') + "│");
}

}  // namespace
}  // namespace fennick
