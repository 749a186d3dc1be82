// The VGA colours on xterm's 256 colours and on the eight ANSI ones.
#include "host/terminal/palette.h"

#include <gtest/gtest.h>

namespace fennick::host {
namespace {

TEST(TerminalPalette, VgaColoursLandOnTheirNearestXtermEntries) {
  // Black, blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue, light
  // green, light cyan, light red, light magenta, yellow, white.
  const std::array<int, 16> expected = {16, 19, 34, 37, 124, 127, 130, 248,
                                        240, 63, 83, 87, 203, 207, 227, 231};
  EXPECT_EQ(kVgaToXterm256, expected);
}

TEST(TerminalPalette, AnsiOrderSwapsRedAndBlueAndKeepsIntensity) {
  EXPECT_EQ(VgaToAnsi(1), 4);    // blue
  EXPECT_EQ(VgaToAnsi(4), 1);    // red
  EXPECT_EQ(VgaToAnsi(6), 3);    // brown is ANSI yellow
  EXPECT_EQ(VgaToAnsi(7), 7);
  EXPECT_EQ(VgaToAnsi(9), 12);   // light blue: bright blue
  EXPECT_EQ(VgaToAnsi(14), 11);  // yellow: bright yellow
}

}  // namespace
}  // namespace fennick::host
