// The pattern store and the work copy: allocating and clearing patterns, the empty song, and
// switching the WorkPattern between patterns (PgUp, PgDn and song positions).
#pragma once

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

void ClearPattern(EditorContext& t, int slot);
// Appends a cleared pattern at slot PatternCount. False (and nothing changed) when no memory
// is left or the store is full.
bool AllocatePattern(EditorContext& t);
// Makes slots up to and including `slot` exist, appending empty patterns. False when memory
// runs out on the way (the store stays contiguous).
bool EnsurePattern(EditorContext& t, int slot);
void NewSong(EditorContext& t);
// WorkPattern into its slot, and the reverse.
void StoreWorkPattern(EditorContext& t);
void LoadWorkPattern(EditorContext& t);
// Writes the WorkPattern back and loads pattern n; a pattern that does not exist yet is
// created empty, with every pattern below it.
void SwitchToPattern(EditorContext& t, int n);
void PreviousPattern(EditorContext& t);  // PgUp
void NextPattern(EditorContext& t);      // PgDn

}  // namespace fennick::editor
