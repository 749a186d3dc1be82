// Golden screens: the whole 80 x 25 text screen as a small text file that reads well in a diff.
//
//   text
//   01|<row 1, 80 characters, UTF-8>|
//   ...
//   attributes
//   01|<row 1, one legend letter per cell>|
//   ...
//   cursor row 16 column 8        (1-based; "cursor hidden" when it is off the screen)
//
// The legend (also written into each file) gives a letter to every attribute the screens use;
// a screen holding any other attribute fails the comparison with its value named.
// FENNICK_UPDATE_GOLDENS=1 rewrites the files under tests/data/screens/ instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/harness.h"

namespace fennick::testing {

// The golden form of the harness's current screen and cursor.
std::string ScreenImage(const Harness& h);
::testing::AssertionResult MatchesGoldenScreen(const Harness& h, std::string_view name);

}  // namespace fennick::testing
