// The sequencer: Play Song walks the order list, Play Pattern repeats the current pattern. Both
// run in the foreground, one tick per frame, and poll the keyboard once per row.
#pragma once

#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// Walks the order list from song position `position` (its pattern from row `startRow`) until a
// key (or the playback observer) stops it, voices silenced before and after; returns the
// position played last. The caller stores its work copy first and takes the pattern that was
// played back afterwards.
uint16_t PlaySong(ReplayContext& t, uint16_t position, uint16_t startRow = 0);
// Plays pattern `pattern` over and over until a key stops it.
void PlayPatternRepeatedly(ReplayContext& t, int pattern);
// Plays pattern `pattern` from StartRow to its end or to a Bxx/Dxx; true when a key (or the
// playback observer) stopped playback. A pattern number the store does not hold plays as an
// empty pattern.
bool PlayPattern(ReplayContext& t, int pattern);
// The row-start handling of one cell: instrument, then note.
void TriggerCell(ReplayContext& t, int channel, int row);
// Reads at most one key: Alt-1..Alt-9 toggle a voice, any other key stops after the row.
void PollPlaybackKeys(ReplayContext& t);
void ResetEffectMemory(ReplayContext& t);

}  // namespace fennick::replay
