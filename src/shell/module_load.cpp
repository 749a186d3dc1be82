// Loading a module by name: the file is read whole and checked before the song changes.
#include "shell/module_load.h"

#include "editor/pattern_view.h"
#include "platform/dos.h"
#include "replay/frame_clock.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"
#include "song/module_file.h"

namespace fennick::shell {

bool LoadModuleFile(Tracker& t, const std::string& path, std::string& error, std::vector<std::string>* warnings) {
  std::vector<uint8_t> bytes;
  if (int code = t.Files().ReadWholeFile(path, bytes); code != 0) {
    error = path + ": cannot read: " + platform::DosErrorText(code);
    return false;
  }
  song::ModuleReadResult read = song::ReadModule(bytes);
  if (!read.Ok()) {
    error = path + ": " + read.reason;
    return false;
  }
  std::vector<std::string> notes = std::move(read.contents.warnings);
  const bool hasFrameRate = read.contents.hasFrameRate;
  if (hasFrameRate && replay::UsableFrameRate(read.contents.frameRate) != read.contents.frameRate) {
    notes.push_back("frame rate " + std::to_string(read.contents.frameRate) + " raised to " +
                    std::to_string(replay::UsableFrameRate(read.contents.frameRate)) +
                    ", the slowest the timer takes");
    read.contents.frameRate = replay::UsableFrameRate(read.contents.frameRate);
  }
  song::ApplyModule(std::move(read.contents), t.song);
  t.editor.WorkPattern = t.song.Patterns[0];
  if (hasFrameRate) replay::StartFrameTimer(t, t.song.FrameRate);
  t.editor.CursorRow = 0;
  t.editor.CurrentPattern = 0;
  editor::RedrawPatternView(t, 0);
  DrawMainScreen(t);
  if (warnings) *warnings = std::move(notes);
  return true;
}

}  // namespace fennick::shell
