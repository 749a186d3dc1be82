// Loading a song file into the running tracker by name (the command line's SONG argument, and
// what the Alt-L requester calls once a file is chosen).
#pragma once

#include <string>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// Reads and checks the whole file first; on success replaces the song as a module load does and
// returns true. On failure the song in memory is untouched and `error` says why.
bool LoadModuleFile(Tracker& t, const std::string& path, std::string& error);

}  // namespace fennick::shell
