// Alt-P, Alt-G and Alt-T in the whole program: playback runs until a key, the key is consumed, and the
// editor is left where playback stopped.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using testing::Harness;
constexpr platform::PcClock kRow = 7 * 23863;  // Speed 7 at 50 frames a second

void WriteRow(Harness& h, int row, int note) {
  h.tracker.editor.WorkPattern.At(row, 0) = song::PatternCell{static_cast<uint8_t>(note), 1, 0, 0, 0};
}

TEST(PlayCommands, AltPPlaysUntilAKeyAndLeavesTheEditorOnTheNextRow) {
  Harness h;
  h.BootAndRun();
  for (int row = 0; row < 64; ++row) WriteRow(h, row, 13);
  const platform::PcClock start = h.machine.Clock();
  // All keys are queued before the program runs on: playback does not wait for them.
  h.host.Type(platform::KeyEvent::Extended(platform::key::kAltP));
  // Typed during row 10: read when row 11 starts, which then plays to its end.
  h.host.Type(platform::KeyEvent::Ascii('q'), start + 10 * kRow + kRow / 2);
  h.Run();
  EXPECT_EQ(h.tracker.editor.CursorRow, 12);
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 1);
  EXPECT_EQ(h.host.KeysLeft(), 0u);
  EXPECT_FALSE(h.Ended());
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(5, 0).note, 13) << "the WorkPattern holds the pattern played";
  for (int c = 0; c < 9; ++c) EXPECT_EQ(h.tracker.replay.OplShadow[0xB0 + c], 0) << c;
}

TEST(PlayCommands, AltGPlaysTheSongFromTheCursorsRowAndStopsAsAltPDoes) {
  Harness h;
  h.BootAndRun();
  for (int row = 0; row < 64; ++row) WriteRow(h, row, row < 40 ? 1 : 13);
  h.tracker.editor.CursorRow = 40;
  h.host.ClearOplWrites();
  const platform::PcClock start = h.machine.Clock();
  h.host.Type(platform::KeyEvent::Extended(platform::key::kAltG));
  // Typed during the second row played (41): read when row 42 starts, which plays to its end.
  h.host.Type(platform::KeyEvent::Ascii('q'), start + kRow + kRow / 2);
  h.Run();
  EXPECT_EQ(h.tracker.editor.CursorRow, 43);
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 1);
  // Only C-2 was played, never the C-1 of the rows above the cursor: voice 1 was keyed on in
  // block 3 (C-2), never in block 2 (C-1).
  bool c2 = false, c1 = false;
  for (const auto& w : h.host.OplWrites()) {
    if (w.reg != 0xB0 || !(w.value & 0x20)) continue;
    c2 = c2 || ((w.value >> 2) & 7) == 3;
    c1 = c1 || ((w.value >> 2) & 7) == 2;
  }
  EXPECT_TRUE(c2);
  EXPECT_FALSE(c1);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(h.tracker.replay.OplShadow[0xB0 + c], 0) << c;
}

TEST(PlayCommands, AltTRepeatsThePatternAndAnAltNumberDoesNotStopIt) {
  Harness h;
  h.BootAndRun();
  WriteRow(h, 0, 1);
  h.tracker.editor.WorkPattern.At(3, 0) = song::PatternCell{0, 0, 0xD, 0, 0};  // the pass ends after row 3
  const platform::PcClock start = h.machine.Clock();
  h.host.Type(platform::KeyEvent::Extended(platform::key::kAltT));
  h.host.Type(platform::KeyEvent::Extended(platform::key::kAlt1 + 4), start + kRow / 2);
  h.host.Type(platform::KeyEvent::Ascii(' '), start + 9 * kRow + kRow / 2);
  h.Run();
  // Rows 0-3 twice, then the third pass: the key is read as its row 2 starts (the eleventh row
  // played), which plays to its end.
  EXPECT_EQ(h.tracker.editor.CursorRow, 3);
  EXPECT_EQ(h.tracker.replay.ChannelEnabled[4], 0);
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 5);
  EXPECT_FALSE(h.tracker.editor.EditMode) << "the stop key had no other effect";
}

}  // namespace
}  // namespace fennick
