// The pattern store and the work copy: allocating and clearing patterns, the empty song, and
// switching the WorkPattern between patterns (PgUp, PgDn and song positions).
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::editor {

void ClearPattern(Tracker& t, int slot);
// Appends a cleared pattern at slot PatternCount. False (and nothing changed) when no memory
// is left or the store is full.
bool AllocatePattern(Tracker& t);
// Makes slots up to and including `slot` exist, appending empty patterns. False when memory
// runs out on the way (the store stays contiguous).
bool EnsurePattern(Tracker& t, int slot);
void NewSong(Tracker& t);
// WorkPattern into its slot, and the reverse.
void StoreWorkPattern(Tracker& t);
void LoadWorkPattern(Tracker& t);
// Writes the WorkPattern back and loads pattern n; a pattern that does not exist yet is
// created empty, with every pattern below it.
void SwitchToPattern(Tracker& t, int n);
void PreviousPattern(Tracker& t);  // PgUp
void NextPattern(Tracker& t);      // PgDn

}  // namespace fennick::editor
