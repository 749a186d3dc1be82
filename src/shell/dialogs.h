// The dialog screens: the title screen, the frame-rate dialog and the quick help.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

void TitleScreen(Tracker& t);      // returns after one key
void FrameRateDialog(Tracker& t);  // Alt-C
void QuickHelp(Tracker& t);        // F1

}  // namespace fennick::shell
