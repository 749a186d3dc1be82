// The sequencer: Play Song walks the order list, Play Pattern repeats the current pattern.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::replay {

void PlaySong(Tracker& t);            // Alt-P
void PlayPatternCommand(Tracker& t);  // Alt-T

}  // namespace fennick::replay
