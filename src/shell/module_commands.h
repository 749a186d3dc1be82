// The song-file commands of the main screen: Alt-S saves the song as a module file, Alt-L
// loads one, Ctrl-S writes the compressed form, Ctrl-L imports an Amiga MOD.
#pragma once

#include <string>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

void SaveModule(Tracker& t);
void LoadModule(Tracker& t);
void SaveCompressed(Tracker& t);
void ImportMod(Tracker& t);

}  // namespace fennick::shell
