// Loading a module by name: the file is read and checked before the song changes.
#include "shell/module_load.h"

#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "platform/dos.h"
#include "replay/frame_clock.h"
#include "shell/document.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"
#include "song/mod_import.h"
#include "song/module_file.h"
#include "widgets/message_line.h"

namespace fennick::shell {

// Shared by module loads and MOD imports, after the song has been replaced. The editor fields are
// set before the view and header are drawn from them, and the edit cursor is placed last.
void AfterLoad(Tracker& t, bool timerFromSong) {
  t.editor.WorkPattern = t.song.Patterns[0];
  // When the flag is false, as it is for every MOD import, the timer is not restarted.
  if (timerFromSong) replay::StartFrameTimer(t, t.song.FrameRate);
  t.editor.CursorRow = 0;
  t.editor.CurrentPattern = 0;
  t.editor.OrderCursor = 0;
  editor::RedrawPatternView(t, 0);
  DrawMainScreen(t);
  editor::PlaceEditCursor(t);
}

namespace {

// Fills in the failure and always returns false, so a caller can refuse in a single return
// statement.
bool Refuse(LoadFailure& failure, const std::string& path, std::string reason) {
  failure = LoadFailure{path, std::move(reason)};
  return false;
}

std::string CannotRead(int code) { return "cannot read: " + platform::DosErrorText(code); }

}  // namespace

// Each refusal returns before AfterLoad, so editor position, timer and document stay as they were.
// The warnings vector is written only on success; after a refusal it still holds whatever the
// caller had in it.
bool LoadModuleFile(Tracker& t, const std::string& path, LoadFailure& failure, std::vector<std::string>* warnings) {
  std::vector<uint8_t> bytes;
  // Zero means the read succeeded; any other code becomes the reason text.
  if (int code = t.Files().ReadWholeFile(path, song::kLargestModuleBytes, bytes); code != 0) {
    return Refuse(failure, path, CannotRead(code));
  }
  song::FormatResult<song::ModuleLoaded> loaded = song::LoadModule(bytes, t.song);
  if (!loaded.Ok()) return Refuse(failure, path, std::move(loaded.reason));
  AfterLoad(t, loaded.contents.hasFrameRate);
  // Ties the song to this path. ImportModFile has no such step, so an import does not make the MOD
  // the song's file.
  SongIsFile(t, path);
  if (warnings) *warnings = std::move(loaded.contents.warnings);
  return true;
}

bool ImportModFile(Tracker& t, const std::string& path, LoadFailure& failure, std::vector<std::string>* warnings) {
  std::vector<uint8_t> bytes;
  if (int code = t.Files().ReadWholeFile(path, song::kLargestModPrefix, bytes); code != 0) {
    return Refuse(failure, path, CannotRead(code));
  }
  song::AmigaModImport imported = song::ImportAmigaMod(bytes, t.song);
  if (!imported.Ok()) return Refuse(failure, path, std::move(imported.reason));
  // The imported song keeps its own frame rate, so the timer has nothing new to take up.
  AfterLoad(t, false);
  if (warnings) *warnings = std::move(imported.contents.warnings);
  return true;
}

namespace {

// A failed load on the message line: the file's name and the reason, then a key.
void ReportLoadFailure(Tracker& t, const LoadFailure& failure) {
  // The tracker's own words for a file that is not a MOD at all stay first on the row, as they
  // always have; the file follows them.
  if (failure.reason == song::kBadModFormat) {
    // The reason takes the leading place here; in the other branch that place is empty and the
    // reason comes after the path.
    widgets::ShowMessageAndWait(t.machine, {failure.reason, failure.path, {}});
  } else {
    widgets::ShowMessageAndWait(t.machine, {"", failure.path, {failure.reason}});
  }
}

}  // namespace

bool ImportModAndReport(Tracker& t, const std::string& path) {
  LoadFailure failure;
  std::vector<std::string> warnings;
  const bool imported = ImportModFile(t, path, failure, &warnings);
  if (!imported) {
    ReportLoadFailure(t, failure);
  } else if (!warnings.empty()) {
    widgets::ShowMessageAndWait(t.machine, {"Imported", path, warnings});
  }
  // Reached on success and failure alike, since a message may have been shown in between.
  editor::PlaceEditCursor(t);
  return imported;
}

bool LoadModuleAndReport(Tracker& t, const std::string& path) {
  LoadFailure failure;
  std::vector<std::string> warnings;
  const bool loaded = LoadModuleFile(t, path, failure, &warnings);
  if (!loaded) {
    ReportLoadFailure(t, failure);
  } else if (!warnings.empty()) {
    // The load succeeded here; the message lists what was mended.
    widgets::ShowMessageAndWait(t.machine, {"Mended", path, warnings});
  }
  editor::PlaceEditCursor(t);
  return loaded;
}

}  // namespace fennick::shell
