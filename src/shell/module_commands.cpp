// Song-file commands of the main screen. Saving is here; the others are not available yet.
#include "shell/module_commands.h"

#include <string>

#include "editor/block.h"
#include "editor/pattern_store.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "editor/status_display.h"
#include "filereq/file_requester.h"
#include "shell/module_load.h"
#include "shell/document.h"
#include "shell/tracker.h"
#include "song/compressed_file.h"
#include "song/module_file.h"
#include "widgets/input_fields.h"
#include "widgets/message_line.h"

namespace fennick::shell {

namespace {

constexpr int kFileNameLength = 60;

// A failed save costs nothing but the file: the name and the reason, a beep, a key.
void ReportFailedSave(Tracker& t, const std::string& path, const std::string& reason) {
  widgets::ShowMessageAndWait(t.machine, {"Cannot save", path, {reason}});
}

constexpr std::size_t kNothingSaved = static_cast<std::size_t>(-1);
constexpr std::size_t kSaveRowWidth = 70;  // the message row's columns a save blanks

// The message row blanked as the save leaves it, then, after a write, what was written: the
// name as typed (no extension is added, so a missing one shows) and the size, until the next key.
void ShowSaveResult(Tracker& t, const std::string& typedName, std::size_t saved) {
  widgets::ClearMessageRow(t.machine, kSaveRowWidth);
  if (saved != kNothingSaved) {
    editor::ShowNotice(t, widgets::SavedMessage(typedName, saved, kSaveRowWidth));
  }
  editor::PlaceEditCursor(t);
}

}  // namespace

// "Filename: " and the 60-column field on the message row; true with the name when one was
// typed and Enter pressed.
bool AskFileName(Tracker& t, std::string& name) {
  auto& con = t.Con();
  con.ConsoleGoto(1, 4);  // the message row
  con.ConsoleWrite("Filename: ");
  // An empty name names no file: nothing is written, as after Esc.
  const bool typed = widgets::LineInput(t.machine, name, kFileNameLength, 1, 255) && !name.empty();
  con.SetTextColour(7);
  con.SetTextBackground(0);
  return typed;
}

void SaveModule(Tracker& t) {
  std::size_t saved = kNothingSaved;
  std::string name;
  if (AskFileName(t, name)) {
    editor::StoreWorkPattern(t);
    const std::vector<uint8_t> image = song::WriteModule(t.song);
    const std::string path = platform::TypedNameToPath(name);
    int code = t.Files().WriteFileSafely(path, image);
    if (code != platform::dos_error::kNone) {
      ReportFailedSave(t, path, platform::DosErrorText(code));
    } else {
      SongIsFile(t, path);
      saved = image.size();
    }
  }
  ShowSaveResult(t, name, saved);
}

song::ChannelSwitches SwitchedOnChannels(const replay::ReplayState& r) {
  song::ChannelSwitches on{};
  for (size_t k = 0; k < on.size(); ++k) on[k] = r.ChannelEnabled[k] == 1;
  return on;
}

void SaveCompressed(Tracker& t) {
  std::size_t saved = kNothingSaved;
  std::string name;
  if (AskFileName(t, name)) {
    editor::StoreWorkPattern(t);
    const song::CompressedWriteResult packed = song::WriteCompressed(t.song, SwitchedOnChannels(t.replay));
    const std::string path = platform::TypedNameToPath(name);
    if (!packed.Ok()) {
      ReportFailedSave(t, path, packed.reason);
    } else if (int code = t.Files().WriteFileSafely(path, packed.contents.bytes); code != platform::dos_error::kNone) {
      ReportFailedSave(t, path, platform::DosErrorText(code));
    } else {
      saved = packed.contents.bytes.size();
    }
  }
  ShowSaveResult(t, name, saved);
}

namespace {

// A load command: the requester with `mask`, then `load` on the chosen file.
void LoadThroughRequester(Tracker& t, const std::string& mask, bool (*load)(Tracker&, const std::string&)) {
  std::string path;
  const bool chosen = filereq::RequestFile(t.machine, t.requester, mask, path);
  t.Con().SetTextColour(7);
  t.Con().SetTextBackground(0);
  if (chosen) load(t, path);
  editor::PlaceEditCursor(t);
}

}  // namespace

void LoadModule(Tracker& t) { LoadThroughRequester(t, t.shell.FileMaskSong, LoadModuleAndReport); }

void ImportMod(Tracker& t) { LoadThroughRequester(t, t.shell.FileMaskMod, ImportModAndReport); }

}  // namespace fennick::shell
