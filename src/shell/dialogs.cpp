// Dialog screens (the title screen waits for a key; the others are not drawn yet).
#include "shell/dialogs.h"

#include "shell/tracker.h"

namespace fennick::shell {

void TitleScreen(Tracker& t) {
  t.Keys().ReadKey();
}
void FrameRateDialog(Tracker&) {}
void QuickHelp(Tracker&) {}

}  // namespace fennick::shell
