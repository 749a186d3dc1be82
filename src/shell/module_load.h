// Loading a song file into the running tracker by name (the command line's SONG argument, the
// render command, and what the Alt-L requester calls once a file is chosen).
#pragma once

#include <string>
#include <vector>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// Reads and checks the whole file first; on success replaces the song as a module load does
// (patterns, what the layout holds, WorkPattern := pattern 0, CurrentPattern := 0,
// CursorRow := 0, the timer from the file's frame rate, the view and the header redrawn) and
// returns true. On failure the song in memory is untouched and `error` is one line naming the
// file and the reason. `warnings` (if given) receives what was mended on the way, one sentence
// each (without the file name).
bool LoadModuleFile(Tracker& t, const std::string& path, std::string& error,
                    std::vector<std::string>* warnings = nullptr);

}  // namespace fennick::shell
