// The song as a document: the name of its file, whether it holds changes that no file has, and
// the window title that says both ("fennick — song.fnk *").
#pragma once

#include <string>
#include <string_view>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// The last part of a path ("" for a path ending in "/").
std::string FileNameOf(std::string_view path);
// The song was loaded from, or saved to, the file at `path`: its name, and it is saved.
void SongIsFile(Tracker& t, std::string_view path);
// What the window title says of the song: "NAME", with " *" while there are unsaved changes;
// NAME is untitled.fnk for a song without a file. The host adds "fennick — " (and the edit mode).
std::string DocumentTitle(const Tracker& t);
// Gives the host the title when it has changed since it was last given.
void ShowDocumentTitle(Tracker& t);

}  // namespace fennick::shell
