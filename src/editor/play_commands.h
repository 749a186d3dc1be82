// Playback as the editor starts it: the work copy stored first, the engine run, and the editor
// left on the pattern, position and row where playback stopped.
#pragma once

#include <cstdint>

namespace fennick::editor {

struct EditorContext;

// Alt-P: the song from the current song position, row 0.
void PlaySongFromPosition(EditorContext& t);
// Alt-G: the song from the current song position, from the cursor's row, chased there.
void PlaySongFromCursorRow(EditorContext& t);
// Alt-T: the current pattern, over and over.
void PlayCurrentPattern(EditorContext& t);

}  // namespace fennick::editor
