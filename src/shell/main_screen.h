// The main screen's header: the command menu with its highlight, the template the status values
// (editor/status_display.h) are written into, and the spectrum panel.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

void DrawMainScreen(Tracker& t);
void HighlightMenuItem(Tracker& t);
void UnhighlightMenuItem(Tracker& t);
void ClearSpectrum(Tracker& t);
// A frame of live play on the main screen: the play clock, the spectrum (its bottom row left to
// a message standing on the message row) and the playing row.
void ShowLivePlayback(Tracker& t);

}  // namespace fennick::shell
