// The sequencer: Play Song walks the order list, Play Pattern repeats the current pattern. Both
// run in the foreground, one tick per frame, and poll the keyboard once per row.
#pragma once

#include <cstdint>

namespace fennick {
struct Tracker;
}

namespace fennick::replay {

void PlaySong(Tracker& t);            // Alt-P
void PlayPatternCommand(Tracker& t);  // Alt-T, ends with DrawMainScreen
// Plays pattern `pattern` from StartRow to its end or to a Bxx/Dxx; true when a key (or the
// playback observer) stopped playback. A pattern number the store does not hold plays as an
// empty pattern.
bool PlayPattern(Tracker& t, int pattern);
// The row-start handling of one cell: instrument, then note.
void TriggerCell(Tracker& t, int channel, int row);
// Reads at most one key: Alt-1..Alt-9 toggle a voice, any other key stops after the row.
void PollPlaybackKeys(Tracker& t);
void ResetEffectMemory(Tracker& t);

}  // namespace fennick::replay
