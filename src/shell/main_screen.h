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

}  // namespace fennick::shell
