// Loading a module by name: the file is read and checked before the song changes.
#include "shell/module_load.h"

#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "replay/frame_clock.h"
#include "shell/document.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"
#include "song/mod_import.h"
#include "song/module_file.h"
#include "widgets/message_line.h"

namespace fennick::shell {

void AfterLoad(Tracker& t, bool timerFromSong) {
  t.editor.WorkPattern = t.song.Patterns[0];
  if (timerFromSong) replay::StartFrameTimer(t, t.song.FrameRate);
  t.editor.CursorRow = 0;
  t.editor.CurrentPattern = 0;
  t.editor.OrderCursor = 0;
  editor::RedrawPatternView(t, 0);
  DrawMainScreen(t);
  editor::PlaceEditCursor(t);
}

bool LoadModuleFile(Tracker& t, const std::string& path, std::string& error, std::vector<std::string>* warnings) {
  std::vector<uint8_t> bytes;
  if (int code = t.Files().ReadWholeFile(path, song::kLargestModuleBytes, bytes); code != 0) {
    error = path + ": cannot read: " + platform::DosErrorText(code);
    return false;
  }
  song::FormatResult<song::ModuleLoaded> loaded = song::LoadModule(bytes, t.song);
  if (!loaded.Ok()) {
    error = path + ": " + loaded.reason;
    return false;
  }
  AfterLoad(t, loaded.contents.hasFrameRate);
  SongIsFile(t, path);
  if (warnings) *warnings = std::move(loaded.contents.warnings);
  return true;
}

bool ImportModFile(Tracker& t, const std::string& path, std::string& error, std::vector<std::string>* warnings) {
  std::vector<uint8_t> bytes;
  if (int code = t.Files().ReadWholeFile(path, song::kLargestModPrefix, bytes); code != 0) {
    error = path + ": cannot read: " + platform::DosErrorText(code);
    return false;
  }
  song::AmigaModImport imported = song::ImportAmigaMod(bytes, t.song);
  if (!imported.Ok()) {
    error = imported.reason == song::kBadModFormat ? imported.reason : path + ": " + imported.reason;
    return false;
  }
  AfterLoad(t, false);
  if (warnings) *warnings = std::move(imported.contents.warnings);
  return true;
}

namespace {

// A failed load: the file's name and the reason on the message row, then a key. Paths are
// UTF-8; the screen shows code page 437.
void ReportLoadFailure(Tracker& t, const std::string& path, const std::string& error) {
  const std::string name = platform::Utf8ToCp437(path);
  const std::string reason = platform::Utf8ToCp437(error.substr(path.size()));
  widgets::ShowMessageAndWait(t.machine, widgets::FitMessage("", name, reason + " - press a key"));
}

}  // namespace

bool ImportModAndReport(Tracker& t, const std::string& path) {
  std::string error;
  std::vector<std::string> warnings;
  const bool imported = ImportModFile(t, path, error, &warnings);
  if (!imported && error == song::kBadModFormat) {
    // The message the tracker has always given for a file that is not a MOD at all.
    auto& con = t.Con();
    con.ConsoleGoto(1, 4);
    con.ConsoleWrite(std::string(song::kBadModFormat) + std::string(37, ' ') + "\a");
    editor::PlaceEditCursor(t);
    t.Keys().ReadKey();
    con.ConsoleGoto(1, 4);
    con.ConsoleWrite(std::string(52, ' '));
  } else if (!imported) {
    ReportLoadFailure(t, path, error);
  } else if (!warnings.empty()) {
    widgets::ShowMessagesAndWait(t.machine, "Imported", warnings);
  }
  editor::PlaceEditCursor(t);
  return imported;
}

bool LoadModuleAndReport(Tracker& t, const std::string& path) {
  std::string error;
  std::vector<std::string> warnings;
  const bool loaded = LoadModuleFile(t, path, error, &warnings);
  if (!loaded) {
    ReportLoadFailure(t, path, error);
  } else if (!warnings.empty()) {
    widgets::ShowMessagesAndWait(t.machine, "Mended", warnings);
  }
  editor::PlaceEditCursor(t);
  return loaded;
}

}  // namespace fennick::shell
