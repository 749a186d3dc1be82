// The program's spine run headless: start-up state, pattern switching, the quit confirmation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "editor/pattern_store.h"
#include "song/module_file.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using platform::key::kCtrlQ;
using platform::key::kF1;
using platform::key::kPgDn;
using platform::key::kPgUp;
using testing::Harness;

TEST(Spine, FreshStartHoldsTheEmptySong) {
  Harness h;
  h.BootAndRun();
  const auto& song = h.tracker.song;
  EXPECT_EQ(song.PatternCount(), 1);
  EXPECT_EQ(song.Patterns[0], song::Pattern{});
  EXPECT_EQ(song.SongLength, 1);
  EXPECT_EQ(song.RestartPosition, 0);
  EXPECT_EQ(song.FrameRate, 50);
  for (uint8_t entry : song.OrderList) EXPECT_EQ(entry, 0);
  for (const auto& instrument : song.Instruments) EXPECT_EQ(instrument, song::DefaultInstrument);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 1);
  EXPECT_EQ(h.tracker.editor.CurrentChannel, 0);
  EXPECT_FALSE(h.tracker.editor.EditMode);
  EXPECT_EQ(h.Border(), 0);
  // The PC timer counts down from about 1 193 182 Hz, so 50 frames a second gives 1193182 / 50 =
  // 23863.6, cut to 23863.
  EXPECT_EQ(h.machine.TimerDivisor(), 23863u);
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 0);
  EXPECT_FALSE(h.ExitCode());
}

TEST(Spine, StartUpParksABlackBlankAtColumn80Row24) {
  Harness h;
  h.BootAndRun();
  // Rows and columns count from 1 here, so column 80 is the last cell of the row; attribute 0 is
  // black on black.
  EXPECT_EQ(h.Character(24, 80), ' ');
  EXPECT_EQ(h.Attribute(24, 80), 0);
}

TEST(Spine, PageDownPastTheLastPatternAllocatesExactlyOne) {
  Harness h;
  h.BootAndRun();
  h.Ext(kPgDn).Run();
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 1);
  EXPECT_EQ(h.tracker.song.PatternCount(), 2);
  // Going back to 0 and down again lands on the pattern that already exists, so the count must
  // stay at 2.
  h.Ext(kPgUp).Ext(kPgDn).Run();
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 1);
  EXPECT_EQ(h.tracker.song.PatternCount(), 2);
  // The first Page Up goes from pattern 1 to 0; the second has nothing below it and must neither
  // wrap nor move.
  h.Ext(kPgUp).Ext(kPgUp).Run();
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
}

TEST(Spine, EditsSurviveAPatternSwitchAndTheCursorStays) {
  Harness h;
  h.BootAndRun();
  // The note goes straight into the work copy, not the store, so it comes back only if the switch
  // writes the work copy to its pattern before loading the next one.
  h.tracker.editor.WorkPattern.At(5, 2).note = 13;
  h.tracker.editor.CursorRow = 5;
  h.tracker.editor.CurrentChannel = 2;
  h.Ext(kPgDn).Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern, song::Pattern{});
  h.Ext(kPgUp).Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(5, 2).note, 13);
  EXPECT_EQ(h.tracker.editor.CursorRow, 5);
  EXPECT_EQ(h.tracker.editor.CurrentChannel, 2);
}

TEST(Spine, PageDownStopsAtPatternFF) {
  Harness h;
  h.BootAndRun();
  // All 300 keys are queued before the program runs. From pattern 0, 255 of them reach pattern 255
  // and the other 45 must change nothing.
  for (int i = 0; i < 300; ++i) h.Ext(kPgDn);
  h.Run();
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 255);
  // Numbers 0 to 255 make 256 patterns, as many as a one-byte order entry can name.
  EXPECT_EQ(h.tracker.song.PatternCount(), 256);
}

TEST(Spine, SwitchingToAPatternBeyondTheStoreCreatesTheOnesBelowIt) {
  Harness h;
  h.BootAndRun();
  editor::SwitchToPattern(h.tracker, 7);  // the program is parked waiting for a key
  // Patterns 0 to 7 make eight; the fresh song had one, so the switch had to add seven.
  EXPECT_EQ(h.tracker.song.PatternCount(), 8);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 7);
}

struct QuitCase {
  const char* name;
  platform::KeyEvent answer;
  bool quits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitConfirmation : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitConfirmation, OnlyYQuits) {
  Harness h;
  h.BootAndRun();
  // The run returns with the question on screen and the program waiting, so the prompt can be
  // checked before the answer is queued.
  h.Key(kCtrlQ).Run();
  EXPECT_EQ(h.Text(4, 1, 60), "Are you sure? (Unsaved changes will be LOST!!)   [Y] to quit");
  EXPECT_EQ(h.Attribute(4, 1), 15);
  EXPECT_EQ(h.host.Bells(), 1);
  // The answer is a whole key event, because the cases mix plain characters with extended keys.
  h.host.Type(GetParam().answer);
  h.Run();
  if (GetParam().quits) {
    // The exit code is empty while the program runs, so this has to stop the test before the next
    // line dereferences it.
    ASSERT_TRUE(h.ExitCode());
    EXPECT_EQ(*h.ExitCode(), 0);
    EXPECT_EQ(h.Text(1, 1, 7), "Fennick");
    // On leaving, the timer must be back at its full 16-bit count of 65536, the usual PC rate of
    // about 18.2 ticks a second.
    EXPECT_EQ(h.machine.TimerDivisor(), 65536u);
  } else {
    EXPECT_FALSE(h.ExitCode());
    EXPECT_EQ(h.Row(4), std::string(80, ' '));
    // The space case gives this its force: as a command, space would turn edit mode on.
    EXPECT_FALSE(h.tracker.editor.EditMode);  // the answer is not run as a command
    EXPECT_EQ(h.host.KeysLeft(), 0u);         // an extended key is taken whole
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitConfirmation,
    ::testing::Values(QuitCase{"upper", platform::KeyEvent::Ascii('Y'), true},
                      QuitCase{"lower", platform::KeyEvent::Ascii('y'), true},
                      QuitCase{"no", platform::KeyEvent::Ascii('n'), false},
                      QuitCase{"space", platform::KeyEvent::Ascii(' '), false},
                      QuitCase{"f1", platform::KeyEvent::Extended(kF1), false},
                      QuitCase{"altw", platform::KeyEvent::Extended(platform::key::kAltW), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spine, AltWOpensNoQuitConfirmation) {
  Harness h;
  h.BootAndRun();
  h.Ext(platform::key::kAltW).Run();
  // Ctrl-Q would have written its question on row 4 and rung once, so a blank row and no bell show
  // that no prompt opened.
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_EQ(h.host.Bells(), 0);
}

TEST(Spine, SpaceTogglesEditModeAndTheBorder) {
  Harness h;
  h.BootAndRun(" ");
  EXPECT_TRUE(h.tracker.editor.EditMode);
  EXPECT_EQ(h.Border(), 1);
  h.Type(" ").Run();
  EXPECT_FALSE(h.tracker.editor.EditMode);
  EXPECT_EQ(h.Border(), 0);
}

}  // namespace
}  // namespace fennick

namespace fennick {
namespace {

// The process number in the name keeps test processes running at the same time from using each
// other's files.
std::string TempSongPath(const char* name) {
  return ::testing::TempDir() + "/" + name + std::to_string(::getpid()) + ".fnk";
}

TEST(StartWithSong, ASongThatCannotBeReadIsSaidAndTheEmptySongStays) {
  testing::Harness h;
  h.Boot(false, TempSongPath("missing"));
  EXPECT_NE(h.Row(4).find("file not found - press a key"), std::string::npos) << h.Row(4);
  EXPECT_EQ(h.host.Bells(), 1);
  h.Key(' ').Run();  // the key only clears the message
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  // Space is chosen as the key because it toggles edit mode, so a key that leaked through to the
  // commands would show here.
  EXPECT_FALSE(h.tracker.editor.EditMode);
  EXPECT_EQ(h.tracker.song.PatternCount(), 1);
}

TEST(StartWithSong, ANameOutsideAsciiIsShownInTheScreensOwnCharacters) {
  testing::Harness h;
  const std::string path = TempSongPath("caf\u00E9-");
  h.Boot(false, path);
  // The UTF-8 name of the file, shown as the characters it names (one cell each).
  EXPECT_EQ(h.Row(4).find(path + ": cannot read: file not found - press a key"), 0u) << h.Row(4);
  h.Key(' ').Run();
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
}

TEST(StartWithSong, WhatTheLoadMendedIsSaid) {
  song::Song source;
  // The slot must own a pattern before the note is set through it, and the count is kept by hand
  // beside the slots.
  source.Patterns.slots[0] = std::make_unique<song::Pattern>();
  source.Patterns.PatternCount = 1;
  source.Patterns[0].At(0, 0).note = 13;
  std::vector<uint8_t> bytes = song::WriteModule(source);
  // The byte is changed in the finished image, so the fault reaches the loader whatever the writer
  // does with such a length.
  bytes[1099] = 0;  // SongLength 0
  const std::string path = TempSongPath("mended");
  { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())); }
  testing::Harness h;
  // The temporary stream above is closed at the end of its statement, so the whole file is written
  // before the boot reads it.
  h.Boot(false, path);
  EXPECT_EQ(h.Row(4).find("Mended " + path + ": song length 0 raised to 1 - press a key"), 0u) << h.Row(4);
  h.Key(' ').Run();
  EXPECT_EQ(h.tracker.song.SongLength, 1);
  // The loaded pattern must also reach the work copy, not just the store.
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 0).note, 13);
  EXPECT_FALSE(h.tracker.editor.EditMode);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace fennick
