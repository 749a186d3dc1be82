// Order list, song length and restart editing, and stepping through song positions.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::editor {

void EditOrderList(Tracker& t);         // Alt-O
void EnterSongLength(Tracker& t);       // Alt-E
void EnterRestartPosition(Tracker& t);  // Alt-R
void NextSongPosition(Tracker& t);      // Ctrl-PgDn
void PreviousSongPosition(Tracker& t);  // Ctrl-PgUp

}  // namespace fennick::editor
