// The dialog screens: the title screen shown once at start-up, the frame-rate dialog on the
// message row (Alt-C) and the quick help (F1).
#pragma once

#include <array>
#include <string_view>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

struct KeptWork;

// Clears the screen, draws the 24 title rows white on blue and returns after one key. Unsaved
// work kept by an earlier run (if any) is told on two of the free rows.
void TitleScreen(Tracker& t, const KeptWork* kept = nullptr);
// "Current Framerate: N Enter new one: " and a three-digit field on row 4. A rate below 19 is
// raised to 19, the slowest the timer can run; the timer is programmed afresh even after Esc.
void FrameRateDialog(Tracker& t);
// The 24 help rows over the main screen; any key closes it and the main screen is redrawn.
void QuickHelp(Tracker& t);

// The screens' texts (UTF-8; shown in code page 437).
extern const std::array<std::string_view, 24> kQuickHelpLines;

}  // namespace fennick::shell
