// The song-file commands of the main screen: Alt-S saves the song as a module file, Alt-L
// loads one, Ctrl-S writes the compressed form, Ctrl-L imports an Amiga MOD.
#pragma once

#include <string>

#include "replay/replay_state.h"
#include "song/compressed_file.h"

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

void SaveModule(Tracker& t);
void LoadModule(Tracker& t);
void SaveCompressed(Tracker& t);
// The channels whose voices are on, as the compressed form stores them.
song::ChannelSwitches SwitchedOnChannels(const replay::ReplayState& r);
void ImportMod(Tracker& t);

}  // namespace fennick::shell
