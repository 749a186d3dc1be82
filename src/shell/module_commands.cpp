// Song-file commands of the main screen. Saving is here; the others are not available yet.
#include "shell/module_commands.h"

#include <string>

#include "editor/pattern_store.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "editor/status_display.h"
#include "shell/document.h"
#include "shell/tracker.h"
#include "song/module_file.h"
#include "widgets/input_fields.h"
#include "widgets/message_line.h"

namespace fennick::shell {

namespace {

constexpr int kFileNameLength = 60;

// The typed name is code page 437; on disk, names are UTF-8. Plain ASCII stays as it is.
std::string PathFromTypedName(const std::string& typed) {
  std::string path;
  for (char c : typed) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      path += c;
    } else {
      platform::AppendUtf8(path, platform::Cp437ToUnicode(byte));
    }
  }
  return path;
}

// A failed save costs nothing but the file: one line naming the reason, a beep, a key.
void ReportFailedSave(Tracker& t, const std::string& typedName, int code) {
  widgets::ShowMessageAndWait(
      t.machine, widgets::FitMessage("Cannot save ", typedName, ": " + platform::DosErrorText(code) + " - press a key"));
}

}  // namespace

void SaveModule(Tracker& t) {
  auto& con = t.Con();
  con.ConsoleGoto(1, 4);  // the message row
  con.ConsoleWrite("Filename: ");
  std::string name;
  // An empty name names no file: nothing is written, as after Esc.
  if (widgets::LineInput(t.machine, name, kFileNameLength, 1, 255) && !name.empty()) {
    con.SetTextColour(7);
    con.SetTextBackground(0);
    editor::StoreWorkPattern(t);
    const std::vector<uint8_t> image = song::WriteModule(t.song);
    const std::string path = PathFromTypedName(name);
    int code = t.Files().WriteFileSafely(path, image);
    if (code != platform::dos_error::kNone) {
      ReportFailedSave(t, name, code);
    } else {
      SongIsFile(t, path);
    }
  }
  widgets::ClearMessageRow(t.machine, 70);
  editor::PlaceEditCursor(t);
}

void LoadModule(Tracker&) {}
void SaveCompressed(Tracker&) {}
void ImportMod(Tracker&) {}

}  // namespace fennick::shell
