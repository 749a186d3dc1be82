// Voice control (not available yet).
#include "replay/voice.h"

#include "shell/tracker.h"

namespace fennick::replay {

void LoadInstrument(Tracker&, int, int) {}
void PlayNote(Tracker&, int, int) {}
void ReleaseNote(Tracker&, int) {}
void SilenceAllVoices(Tracker&) {}

}  // namespace fennick::replay
