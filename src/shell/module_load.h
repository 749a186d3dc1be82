// Loading a song file into the running tracker by name: the command line's SONG argument, the
// render command, and Alt-L once the requester has chosen a file all come through here, so a
// load does the same everywhere.
#pragma once

#include <string>
#include <vector>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// Why a file could not be used, as values: the file as it was named (UTF-8) and the reason in
// the words of the library that refused it (or of the system that could not read it).
struct LoadFailure {
  std::string path;
  std::string reason;
  // "PATH: REASON", for a line on the command line's stderr.
  std::string Line() const { return path + ": " + reason; }
};

// Reads at most the largest module there can be and checks all of it first; on success
// replaces the song and runs AfterLoad, and returns true. On failure the song in memory is
// untouched and `failure` says which file and why. `warnings` (if given) receives what was
// mended on the way, one sentence each (without the file name).
bool LoadModuleFile(Tracker& t, const std::string& path, LoadFailure& failure,
                    std::vector<std::string>* warnings = nullptr);

// What follows every load or import that replaced the song: pattern 0 in the editor from row 0,
// song position 0, the timer from the song's frame rate (when `timerFromSong`), the view and
// the header drawn afresh.
void AfterLoad(Tracker& t, bool timerFromSong);

// Ctrl-L once a file is chosen, and `fennick import`: the patterns, song length and order list
// of a 4- or 8-channel MOD replace the song's (instruments, names, restart position and frame
// rate stay), then AfterLoad. The whole file is checked first; a refused one leaves the song as
// it was, with `failure` naming the file and the reason (exactly song::kBadModFormat for a
// wrong signature).
bool ImportModFile(Tracker& t, const std::string& path, LoadFailure& failure,
                   std::vector<std::string>* warnings = nullptr);
// The same, saying on the message line what was refused or mended.
bool ImportModAndReport(Tracker& t, const std::string& path);

// The command line's song and Alt-L: a file that cannot be used, and what a load mended, are
// said on the message line (the song stays as it was on a failure). True when it was loaded.
bool LoadModuleAndReport(Tracker& t, const std::string& path);

}  // namespace fennick::shell
