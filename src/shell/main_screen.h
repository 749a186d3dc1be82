// The main screen's header: the command menu, the song's status values, the menu highlight,
// the spectrum panel and the two places the hardware cursor is put.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

void DrawMainScreen(Tracker& t);
void ShowOrderPosition(Tracker& t);
void ShowInstrument(Tracker& t);
void ShowPatternNumber(Tracker& t);
void ShowShiftIndicator(Tracker& t);
void HighlightMenuItem(Tracker& t);
void UnhighlightMenuItem(Tracker& t);
void ClearSpectrum(Tracker& t);
void PlaceEditCursor(Tracker& t);
void ParkCursor(Tracker& t);

}  // namespace fennick::shell
