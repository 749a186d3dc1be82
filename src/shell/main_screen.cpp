// The main screen's header (not drawn yet; the cursor placements are in force).
#include "shell/main_screen.h"

#include "shell/tracker.h"

namespace fennick::shell {

void DrawMainScreen(Tracker&) {}
void ShowOrderPosition(Tracker&) {}
void ShowInstrument(Tracker&) {}
void ShowPatternNumber(Tracker&) {}
void ShowShiftIndicator(Tracker&) {}
void HighlightMenuItem(Tracker&) {}
void UnhighlightMenuItem(Tracker&) {}
void ClearSpectrum(Tracker&) {}
void PlaceEditCursor(Tracker& t) { t.Con().ConsoleGoto(t.editor.CursorOffset + 8, 16); }
void ParkCursor(Tracker& t) { t.Con().ConsoleGoto(80, 24); }

}  // namespace fennick::shell
