// The song-file commands of the main screen: Alt-S saves the song as a module file, Alt-L
// loads one, Ctrl-S writes the compressed form, Ctrl-L imports an Amiga MOD.
#pragma once

#include <string>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// One white line on the message row with a beep; waits for a key (taken whole), then clears
// the row. For what went wrong with a file, when the program carries on.
void ShowMessageAndWait(Tracker& t, const std::string& message);

void SaveModule(Tracker& t);
void LoadModule(Tracker& t);
void SaveCompressed(Tracker& t);
void ImportMod(Tracker& t);

}  // namespace fennick::shell
