// The sequencer (not available yet).
#include "replay/sequencer.h"

#include "shell/tracker.h"

namespace fennick::replay {

void PlaySong(Tracker&) {}
void PlayPatternCommand(Tracker&) {}

}  // namespace fennick::replay
