// The title screen, the quick help and the frame-rate dialog, run in the whole program.
#include "shell/dialogs.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/golden_rows.h"
#include "support/harness.h"

namespace fennick {
namespace {

using platform::key::kAltC;
using platform::key::kEnter;
using platform::key::kEsc;
using platform::key::kF1;
using testing::ExpectGoldenRows;
using testing::Harness;

TEST(TitleScreen, WhiteOnBlueRowsAndAClearedLastRowUntilAKey) {
  Harness h;
  h.Boot(/*showTitle=*/true);
  ExpectGoldenRows(h, "dialog_title.txt", 1, 25);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(h.Attribute(row, 1), 0x1F) << row;
    EXPECT_EQ(h.Attribute(row, 80), 0x1F) << row;
  }
  EXPECT_EQ(h.Attribute(25, 1), 7);
  EXPECT_EQ(h.Row(25), std::string(80, ' '));
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 0);
  // Any key, an extended one too, is taken whole and starts nothing.
  h.Ext(kF1).Run();
  EXPECT_EQ(h.host.KeysLeft(), 0u);
  EXPECT_FALSE(h.Ended());
  EXPECT_EQ(h.Text(1, 1, 16), "Pattern [@O]rder");  // the main screen in its place
  EXPECT_EQ(h.Attribute(2, 1), 7);
}

TEST(QuickHelp, FillsRowsOneToTwentyFourAndWaits) {
  Harness h;
  h.BootAndRun();
  h.Ext(kF1).Run();
  ExpectGoldenRows(h, "dialog_quick_help.txt", 1, 24);
  EXPECT_EQ(h.Character(18, 26), 0xAB);  // the half sign, code page 437
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(h.Attribute(row, 40), 7) << row;
}

TEST(QuickHelp, AnyKeyClosesItWithoutRunningAsACommand) {
  Harness h;
  h.BootAndRun();
  h.Ext(kF1).Type(" ").Run();  // Space would toggle edit mode if it reached the main loop
  EXPECT_FALSE(h.tracker.editor.EditMode);
  EXPECT_EQ(h.host.KeysLeft(), 0u);
  h.Ext(kF1).Ext(kF1).Run();  // closed by an extended key taken whole
  EXPECT_EQ(h.host.KeysLeft(), 0u);
  EXPECT_FALSE(h.Ended());
  EXPECT_EQ(h.Cursor().row, 15);  // back on the edit position, row 16
  // The main screen and the pattern view are drawn again over the help.
  EXPECT_EQ(h.Text(1, 1, 16), "Pattern [@O]rder");
  EXPECT_EQ(h.Attribute(1, 1), 31);
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_EQ(h.Text(16, 1, 79).find("QUICK"), std::string::npos);
  EXPECT_EQ(h.Text(24, 1, 79).find("└"), std::string::npos);
}

TEST(FrameRateDialog, AsksOnRowFourWithTheFieldAtColumn38) {
  Harness h;
  h.BootAndRun();
  h.Ext(kAltC).Run();
  ExpectGoldenRows(h, "dialog_frame_rate.txt", 1, 6);
  EXPECT_EQ(h.Attribute(4, 1), 7);
  EXPECT_EQ(h.Text(4, 1, 37), "Current Framerate: 50 Enter new one: ");
  EXPECT_EQ(h.Cursor().column, 37);  // 0-based: column 38
  EXPECT_EQ(h.Cursor().row, 3);
  h.Type("7").Run();
  EXPECT_EQ(h.Text(4, 38, 40), "7  ");
}

struct RateCase {
  const char* name;
  uint16_t before;  // FrameRate as the song holds it when the dialog opens
  const char* keys;
  uint16_t after;
};

class FrameRateEntry : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRateEntry, SetsTheRateAndProgramsTheTimer) {
  const RateCase& c = GetParam();
  Harness h;
  h.BootAndRun();
  h.tracker.song.FrameRate = c.before;  // as a load would leave it, the timer still at 50
  h.Ext(kAltC).Type(c.keys).Run();
  EXPECT_EQ(h.tracker.song.FrameRate, c.after);
  EXPECT_EQ(h.machine.TimerDivisor(), 1193180u / c.after);
  EXPECT_EQ(h.Text(4, 1, 69), std::string(69, ' '));
  EXPECT_EQ(h.Cursor().row, 15);
  EXPECT_FALSE(h.Ended());
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameRateEntry,
    ::testing::Values(RateCase{"Typed", 50, "60\r", 60},
                      RateCase{"Hundred", 50, "100\r", 100},
                      RateCase{"AboveHundredClamped", 50, "250\r", 100},
                      // The timer cannot run below 19 frames a second.
                      RateCase{"BelowNineteenRaised", 50, "5\r", 19},
                      RateCase{"ZeroRaised", 50, "0\r", 19},
                      RateCase{"Nineteen", 50, "19\r", 19},
                      // Esc keeps the rate, and the timer is programmed for it all the same.
                      RateCase{"EscReprograms", 70, "\x1b", 70},
                      // A rate above the field's range is taken as the fastest the tracker plays.
                      RateCase{"EscLowersARateAboveTheField", 300, "\x1b", 100},
                      RateCase{"EscRaisesBelowNineteen", 3, "\x1b", 19},
                      RateCase{"EmptyAsksAgain", 50, "\r\x1b", 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRateDialog, ARaisedRateIsShownAsNineteen) {
  Harness h;
  h.BootAndRun();
  h.Ext(kAltC).Type("5\r").Run();
  h.Ext(kAltC).Run();
  EXPECT_EQ(h.Text(4, 1, 37), "Current Framerate: 19 Enter new one: ");
  h.Key(kEsc).Run();
  EXPECT_EQ(h.tracker.song.FrameRate, 19);
}

TEST(FrameRateDialog, EmptyEntryBeeps) {
  Harness h;
  h.BootAndRun();
  h.Ext(kAltC).Key(kEnter).Run();
  EXPECT_EQ(h.host.Bells(), 1);
  EXPECT_EQ(h.Text(4, 1, 19), "Current Framerate: ");
}

}  // namespace
}  // namespace fennick
