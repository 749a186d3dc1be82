// The song's file name, its saved state and the window title.
#include "shell/document.h"

#include "shell/autosave.h"
#include "shell/tracker.h"

namespace fennick::shell {

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void SongIsFile(Tracker& t, std::string_view path) {
  t.history.SetDocumentName(FileNameOf(path));
  t.history.MarkSaved(t);
}

std::string DocumentTitle(const Tracker& t) {
  const std::string& name = t.history.DocumentName();
  // The host puts its own name (and the edit mode) before it: "fennick — song.fnk *".
  std::string title = name.empty() ? std::string(kUntitledName) : name;
  if (t.history.Modified()) title += " *";
  return title;
}

void ShowDocumentTitle(Tracker& t) {
  std::string title = DocumentTitle(t);
  if (title == t.shell.WindowTitle) return;
  t.machine.HostSide().SetDocumentTitle(title);
  t.shell.WindowTitle = std::move(title);
}

}  // namespace fennick::shell
