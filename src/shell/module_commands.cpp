// Song-file commands of the main screen. Saving is here; the others are not available yet.
#include "shell/module_commands.h"

#include <string>

#include "editor/pattern_store.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "shell/input_fields.h"
#include "shell/main_screen.h"
#include "shell/tracker.h"
#include "song/module_file.h"

namespace fennick::shell {

namespace {

constexpr int kMessageRow = 4;
constexpr int kFileNameLength = 60;
constexpr size_t kMessageWidth = 79;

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

void ClearMessageRow(Tracker& t, size_t width) {
  t.Con().SetTextColour(7);
  t.Con().SetTextBackground(0);
  t.Con().ConsoleGoto(1, kMessageRow);
  t.Con().ConsoleWrite(std::string(width, ' '));
}

// A failed save costs nothing but the file: one line naming the reason, a beep, a key.
void ReportFailedSave(Tracker& t, const std::string& typedName, int code) {
  const std::string reason = ": " + platform::DosErrorText(code) + " - press a key";
  const std::string lead = "Cannot save ";
  std::string name = typedName;
  const size_t room = kMessageWidth - lead.size() - reason.size();
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  ShowMessageAndWait(t, lead + name + reason);
}

}  // namespace

void ShowMessageAndWait(Tracker& t, const std::string& message) {
  ClearMessageRow(t, kMessageWidth);
  t.Con().ConsoleGoto(1, kMessageRow);
  t.Con().SetTextColour(15);
  t.Con().ConsoleWrite('\a');
  // A typed name may hold codes the console would act on (bell, line feed, carriage return):
  // they show as their glyphs, so the line stays on its row.
  for (char c : message.substr(0, kMessageWidth)) {
    if (c == '\a' || c == '\n' || c == '\r') {
      const platform::ScreenCursor at = t.Con().HardwareCursor();
      t.Video().Put(at.row, at.column, platform::Cell{static_cast<uint8_t>(c), t.Con().TextAttribute()});
      t.Con().ConsoleGoto(at.column + 2, at.row + 1);
    } else {
      t.Con().ConsoleWrite(c);
    }
  }
  t.Keys().ReadKey();
  ClearMessageRow(t, kMessageWidth);
}

void SaveModule(Tracker& t) {
  auto& con = t.Con();
  con.ConsoleGoto(1, kMessageRow);
  con.ConsoleWrite("Filename: ");
  std::string name;
  // An empty name names no file: nothing is written, as after Esc.
  if (LineInput(t, name, kFileNameLength, 1, 255) && !name.empty()) {
    con.SetTextColour(7);
    con.SetTextBackground(0);
    editor::StoreWorkPattern(t);
    const std::vector<uint8_t> image = song::WriteModule(t.song);
    int code = t.Files().WriteFileSafely(PathFromTypedName(name), image);
    if (code != platform::dos_error::kNone) ReportFailedSave(t, name, code);
  }
  ClearMessageRow(t, 70);
  PlaceEditCursor(t);
}

void LoadModule(Tracker&) {}
void SaveCompressed(Tracker&) {}
void ImportMod(Tracker&) {}

}  // namespace fennick::shell
