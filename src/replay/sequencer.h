// The sequencer: Play Song walks the order list, Play Pattern repeats the current pattern. Both
// are a frame step: StepFrame does the work of one frame-clock tick and returns, so the modal
// commands run it in their own loop (waiting for each frame between calls) and live play runs it
// from the timer interrupt while the program goes on. A tick's register writes are the same
// whichever runs it.
#pragma once

#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// Sets up Play Song from song position `position` (its pattern from row `startRow`) or Play
// Pattern of pattern `pattern`: effect memory and play clock reset, voices silenced. Nothing is
// played before the first StepFrame.
void BeginSong(ReplayContext& t, uint16_t position, uint16_t startRow = 0);
void BeginPattern(ReplayContext& t, int pattern);
// BeginSong with a chase: playback starts with the state the song has the first time it reaches
// that row when played from position 0 (jumps and breaks followed) — speed, each channel's
// instrument, levels and pitch, effect memory — walked through without a sound. Notes that would
// still sound there are not started. A song that does not reach the row within four walks of
// the whole order list starts as BeginSong would. Position 0, row 0 needs no chase.
void BeginSongChased(ReplayContext& t, uint16_t position, uint16_t startRow);
// Does the work up to the next wait for a frame: the first call starts the first row (its tick
// 0 and tick 1), each later one carries out the row's next tick or, after its last, ends it and
// starts the next row. False once playback has ended (a stop, or the listener's), voices
// silenced; it stays ended until the next Begin.
bool StepFrame(ReplayContext& t);
bool Playing(const ReplayContext& t);
// Ends playback after the row being played, as a stop key does.
void RequestStop(ReplayContext& t);
// Ends playback now, voices silenced.
void EndPlayback(ReplayContext& t);

// Walks the order list from song position `position` (its pattern from row `startRow`) until the
// listener stops it, voices silenced before and after; returns the position played last. The
// caller stores its work copy first and takes the pattern that was played back afterwards.
// With `chase`, it starts as BeginSongChased does.
uint16_t PlaySong(ReplayContext& t, uint16_t position, uint16_t startRow = 0, bool chase = false);
// Plays pattern `pattern` over and over until the listener stops it.
void PlayPatternRepeatedly(ReplayContext& t, int pattern);
// The row-start handling of one cell: instrument, then note.
void TriggerCell(ReplayContext& t, int channel, int row);
void ResetEffectMemory(ReplayContext& t);

}  // namespace fennick::replay
