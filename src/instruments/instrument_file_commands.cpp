// Saving and loading the edited instrument.
#include "instruments/instrument_file_commands.h"

#include "filereq/file_requester.h"

#include <string>
#include <vector>

#include "editor/live_play.h"
#include "instruments/instrument_maker.h"
#include "replay/voice.h"
#include "instruments/instruments_context.h"
#include "instruments/maker_screen.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "song/instrument_file.h"
#include "song/instrument_params.h"
#include "widgets/input_fields.h"
#include "widgets/message_line.h"

namespace fennick::instruments {

namespace {

constexpr int kFileNameLength = 40;

// The name typed on the prompt line (light grey, up to 40 characters); false after Esc or an
// empty entry.
bool TypeFileName(InstrumentsContext& t, std::string& typed) {
  // The field is narrower than the line: whatever stood there (a note name) goes first.
  BlankPromptLine(t);
  auto& con = t.Con();
  con.ConsoleGoto(kPromptColumn, kPromptRow);
  con.SetTextColour(7);
  con.SetTextBackground(0);
  return widgets::LineInput(t.machine, typed, kFileNameLength, 1, 255) && !typed.empty();
}

}  // namespace

void SaveInstrumentFile(InstrumentsContext& t) {
  std::string typed;
  if (!TypeFileName(t, typed)) return;
  // The typed name stays on the prompt line until it is next blanked.
  const auto format = song::SaveFormatForName(typed);
  const std::vector<uint8_t> bytes = song::WriteInstrument(format, t.maker.EditBuffer, t.maker.NameBuffer);
  const std::string path = platform::TypedNameToPath(typed);
  const int code = t.Files().WriteFileSafely(path, bytes);
  if (code != platform::dos_error::kNone) {
    ShowPromptMessage(t, {"Cannot save", path, {platform::DosErrorText(code)}});
  } else {
    ShowPromptMessage(t, widgets::SavedMessage(typed, bytes.size(), kPromptWidth), false);
  }
}

bool ChooseInstrumentFile(InstrumentsContext& t, std::string& path) {
  bool previewed = false;
  auto preview = [&t, &previewed](const std::string& file) {
    std::vector<uint8_t> bytes;
    if (t.Files().ReadWholeFile(file, kInstrumentReadLimit, bytes) != platform::dos_error::kNone) return;
    const song::InstrumentReadResult read = song::ReadInstrumentFile(bytes);
    if (!read.Ok()) return;  // the load says why, should the file be chosen
    PlayInstrumentPreview(t, read.contents.instrument, 0);
    previewed = true;
  };
  const bool chosen =
      filereq::RequestFile(t.machine, t.requester, t.FileMaskIns, path, kPreviewFileKey, preview);
  // The cursor's channel has the edited instrument again for the maker's own note keys.
  if (previewed && !editor::LivePlaying(t)) SendInstrument(t);
  return chosen;
}

void PlayInstrumentPreview(InstrumentsContext& t, const song::Instrument& bytes, int number) {
  const int channel = t.editor.CurrentChannel;
  const int note = kPreviewNote + t.editor.OctaveShift;
  if (editor::LivePlaying(t)) {
    replay::PreviewOnSongChannel(t, channel, bytes, note);
  } else {
    replay::LoadInstrument(t, bytes, channel, number);
    replay::PlayNote(t, channel, note);
  }
}

void LoadInstrumentFile(InstrumentsContext& t) {
  t.Con().ConsoleGoto(kPromptColumn, kPromptRow);
  std::string path;
  const bool chosen = ChooseInstrumentFile(t, path);
  t.Con().SetTextColour(7);
  t.Con().SetTextBackground(0);
  if (!chosen) return;
  // Said as a song load says it: the file, then why.
  std::vector<uint8_t> bytes;
  const int code = t.Files().ReadWholeFile(path, kInstrumentReadLimit, bytes);
  if (code != platform::dos_error::kNone) {
    ShowPromptMessage(t, {"", path, {"cannot read: " + platform::DosErrorText(code)}});
    return;
  }
  const song::InstrumentReadResult read = song::ReadInstrumentFile(bytes);
  if (!read.Ok()) {
    ShowPromptMessage(t, {"", path, {read.reason}});
    return;
  }
  t.maker.EditBuffer = read.contents.instrument;
  t.maker.NameBuffer = read.contents.name;
  t.maker.Values = song::UnpackParams(t.maker.EditBuffer);
  ShowAllParams(t);
  SendInstrument(t);
  if (!read.contents.warnings.empty()) ShowPromptMessage(t, {"Mended", path, read.contents.warnings});
}

}  // namespace fennick::instruments
