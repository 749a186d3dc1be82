// The instrument maker's key loop, its key table and the commands behind the keys.
#include "instruments/instrument_maker.h"

#include <algorithm>
#include <array>
#include <string>

#include "editor/cell_editing.h"
#include "editor/live_play.h"
#include "editor/status_display.h"
#include "instruments/instrument_file_commands.h"
#include "instruments/instruments_context.h"
#include "instruments/maker_keys.h"
#include "instruments/maker_screen.h"
#include "instruments/param_cursor.h"
#include "platform/keys.h"
#include "replay/voice.h"
#include "song/instrument_params.h"
#include "widgets/input_fields.h"

namespace fennick::instruments {

namespace {

namespace key = platform::key;
using platform::KeyEvent;

constexpr int kWhite = 15, kBlue = 1, kLightGrey = 7, kBlack = 0;

enum class Next { Stay, Leave };

// One entry of a key table: what the key does, and the position or direction it names.
struct Command {
  Next (*action)(InstrumentsContext&, KeyEvent, int) = nullptr;
  int arg = 0;
};

void Highlighted(InstrumentsContext& t) {
  t.Con().SetTextColour(kWhite);
  t.Con().SetTextBackground(kBlue);
}
void Normal(InstrumentsContext& t) {
  t.Con().SetTextColour(kLightGrey);
  t.Con().SetTextBackground(kBlack);
}

// The typed entry of value `index`, in its cell, highlighted. An empty entry beeps and asks
// again; Esc keeps the old value. Either way the value ends within its range and the instrument
// is sent, which also cuts a previewed note.
void EnterParamValue(InstrumentsContext& t, int index) {
  auto& con = t.Con();
  Highlighted(t);
  const ScreenSpan cell = ValueCell(index);
  con.ConsoleGoto(cell.first, cell.row);
  con.ConsoleWrite(std::string(3, ' '));
  con.ConsoleGoto(cell.first, cell.row);
  uint8_t value = t.maker.Values[index];
  widgets::NumberInput(t.machine, value, song::ParamTable[static_cast<size_t>(index)].maximum);
  t.maker.Values[index] = song::ClampTypedValue(index, value);
  ShowParamValue(t, index);
  Normal(t);
  SendInstrument(t);
}

// The name typed into its field, filled with blanks to 16 characters. After Esc the field shows
// NameBuffer again, so the screen never holds a name the maker does not.
void EnterInstrumentName(InstrumentsContext& t) {
  auto& con = t.Con();
  con.ConsoleGoto(kNameColumn, kNameRow);
  Highlighted(t);
  std::string text;
  if (widgets::LineInput(t.machine, text, kNameWidth, 1, 255)) {
    text.resize(kNameWidth, ' ');
    auto& name = t.maker.NameBuffer;
    name.length = kNameWidth;
    std::copy(text.begin(), text.end(), name.characters.begin());
  } else {
    ShowName(t);
  }
  Normal(t);
}

void StoreIntoSong(InstrumentsContext& t) {
  const int number = t.editor.CurrentInstrument;
  t.song.InstrumentNumber(number) = t.maker.EditBuffer;
  t.song.NameNumber(number) = t.maker.NameBuffer;
}

// ---- the commands of the key tables

Next Leave(InstrumentsContext&, KeyEvent, int) { return Next::Leave; }

Next Nothing(InstrumentsContext&, KeyEvent, int) { return Next::Stay; }

Next SelectAndEnter(InstrumentsContext& t, KeyEvent, int position) {
  MoveCursorTo(t, position);
  EnterParamValue(t, position);
  return Next::Stay;
}

Next NameKey(InstrumentsContext& t, KeyEvent, int) {
  MoveCursorTo(t, kNamePosition);
  EnterInstrumentName(t);
  return Next::Stay;
}

Next SaveKey(InstrumentsContext& t, KeyEvent, int) {
  MoveCursorTo(t, kSavePosition);
  SaveInstrumentFile(t);
  return Next::Stay;
}

Next LoadKey(InstrumentsContext& t, KeyEvent, int) {
  MoveCursorTo(t, kLoadPosition);
  LoadInstrumentFile(t);
  return Next::Stay;
}

Next EnterKey(InstrumentsContext& t, KeyEvent, int) {
  const int position = t.maker.ParamCursor;
  if (position < song::kParamCount) {
    EnterParamValue(t, position);
  } else if (position == kNamePosition) {
    EnterInstrumentName(t);
  } else if (position == kLoadPosition) {
    LoadInstrumentFile(t);
  } else if (position == kSavePosition) {
    SaveInstrumentFile(t);
  } else {
    return Next::Leave;
  }
  return Next::Stay;
}

Next ReleaseKey(InstrumentsContext& t, KeyEvent, int) {
  replay::ReleaseNote(t, t.editor.CurrentChannel);
  return Next::Stay;
}

// + and -: the edited instrument is stored before the number changes; nothing at 31 and 1.
Next StepInstrument(InstrumentsContext& t, KeyEvent, int step) {
  const int number = t.editor.CurrentInstrument + step;
  if (number < 1 || number > song::kInstrumentCount) return Next::Stay;
  StoreIntoSong(t);
  t.editor.CurrentInstrument = static_cast<uint8_t>(number);
  t.maker.NameBuffer = t.song.NameNumber(number);
  FetchInstrument(t);
  return Next::Stay;
}

Next PreviewKey(InstrumentsContext& t, KeyEvent k, int) {
  const int note = editor::NoteForKey(t, k.ascii);
  ShowNoteName(t, song::NoteNames[static_cast<size_t>(note)]);
  if (note <= 0) return Next::Stay;
  if (editor::LivePlaying(t)) {
    // The working copy on the cursor's channel until the song's next note there.
    replay::PreviewOnSongChannel(t, t.editor.CurrentChannel, t.maker.EditBuffer, note);
  } else {
    replay::PlayNote(t, t.editor.CurrentChannel, note);
  }
  return Next::Stay;
}

Next LivePlayKey(InstrumentsContext& t, KeyEvent k, int) {
  editor::LiveStart how{};
  if (editor::LiveStartOfKey(k, how)) editor::LivePlayKey(t, how);
  return Next::Stay;
}

Next OtherCharacter(InstrumentsContext& t, KeyEvent, int) {
  ShowNoteName(t, "   ");
  return Next::Stay;
}

Next CopyKey(InstrumentsContext& t, KeyEvent, int) {
  t.maker.InstrumentClipboard = t.maker.EditBuffer;
  t.maker.ClipboardHeld = true;
  return Next::Stay;
}

// The name is not part of the clipboard.
Next PasteKey(InstrumentsContext& t, KeyEvent, int) {
  if (!t.maker.ClipboardHeld) return Next::Stay;
  t.maker.EditBuffer = t.maker.InstrumentClipboard;
  t.maker.Values = song::UnpackParams(t.maker.EditBuffer);
  SendInstrument(t);
  ShowAllParams(t);
  return Next::Stay;
}

Next MoveKey(InstrumentsContext& t, KeyEvent, int move) {
  const int to = MoveParamCursor(t.maker.ParamCursor, static_cast<CursorMove>(move));
  if (to != t.maker.ParamCursor) MoveCursorTo(t, to);
  return Next::Stay;
}

// The letters that select a value: upper case for operator 1 (and the two voice values), the
// Ctrl letter of the same row for operator 2.
struct ParamKey {
  uint8_t code;
  int position;
};
constexpr std::array<ParamKey, 26> kParamKeys = {{
    {'A', 0},  {1, 1},   {'D', 2},  {4, 3},   {'S', 4},  {19, 5},  {'R', 6},  {18, 7},  {'W', 8},
    {23, 9},   {'V', 10}, {22, 11}, {'L', 12}, {12, 13}, {'F', 14}, {6, 15},  {'I', 16}, {key::kTab, 17},
    {'J', 18}, {11, 19}, {'U', 20}, {21, 21}, {'C', 22}, {3, 23},  {'M', 24}, {'B', 25},
}};

constexpr std::string_view kNoteKeys = "abcdefghijklmnopqrstuvwxyz0123456789,./;[]=";

std::array<Command, 256> BuildAsciiTable() {
  std::array<Command, 256> table{};
  for (auto& c : table) c = {OtherCharacter, 0};
  for (char c : kNoteKeys) table[static_cast<uint8_t>(c)] = {PreviewKey, 0};
  for (const ParamKey& p : kParamKeys) table[p.code] = {SelectAndEnter, p.position};
  table['N'] = {NameKey, 0};
  table[key::kEsc] = {Leave, 0};
  table[key::kEnter] = {EnterKey, 0};
  table[key::kCtrlEnter] = {ReleaseKey, 0};
  table['+'] = {StepInstrument, +1};
  table['-'] = {StepInstrument, -1};
  for (uint8_t code : {key::kCtrlP, key::kCtrlT, key::kCtrlG}) table[code] = {LivePlayKey, 0};
  return table;
}

std::array<Command, 256> BuildExtendedTable() {
  std::array<Command, 256> table{};
  for (auto& c : table) c = {Nothing, 0};
  table[key::kF2] = {CopyKey, 0};
  table[key::kF4] = {PasteKey, 0};
  table[key::kAltS] = {SaveKey, 0};
  table[key::kAltL] = {LoadKey, 0};
  table[key::kRight] = {MoveKey, static_cast<int>(CursorMove::Right)};
  table[key::kLeft] = {MoveKey, static_cast<int>(CursorMove::Left)};
  table[key::kDown] = {MoveKey, static_cast<int>(CursorMove::Down)};
  table[key::kUp] = {MoveKey, static_cast<int>(CursorMove::Up)};
  return table;
}

const std::array<Command, 256> kAsciiTable = BuildAsciiTable();
const std::array<Command, 256> kExtendedTable = BuildExtendedTable();

}  // namespace

std::vector<KeyEvent> InstrumentMakerBoundKeys() {
  std::vector<KeyEvent> keys;
  for (size_t code = 1; code < kAsciiTable.size(); ++code) {
    const auto action = kAsciiTable[code].action;
    if (action != OtherCharacter && action != PreviewKey) keys.push_back(KeyEvent::Ascii(static_cast<uint8_t>(code)));
  }
  for (size_t code = 0; code < kExtendedTable.size(); ++code) {
    if (kExtendedTable[code].action != Nothing) keys.push_back(KeyEvent::Extended(static_cast<uint8_t>(code)));
  }
  return keys;
}

void SendInstrument(InstrumentsContext& t) {
  const int channel = t.editor.CurrentChannel;
  t.maker.EditBuffer = song::PackParams(t.maker.Values);
  // The song plays the working copy from the next note that uses the instrument.
  replay::SetWorkingInstrument(t, t.editor.CurrentInstrument, t.maker.EditBuffer);
  // During live play the song owns the card: nothing is sent and nothing silenced.
  if (!editor::LivePlaying(t)) {
    replay::SilenceVoice(t, channel);
    replay::LoadInstrument(t, t.maker.EditBuffer, channel, t.editor.CurrentInstrument);
  }
  BlankPromptLine(t);
}

void FetchInstrument(InstrumentsContext& t) {
  t.maker.EditBuffer = t.song.InstrumentNumber(t.editor.CurrentInstrument);
  t.maker.Values = song::UnpackParams(t.maker.EditBuffer);
  ShowAllParams(t);
  SendInstrument(t);
}

void InstrumentMaker(InstrumentsContext& t) {
  t.maker = MakerState{};
  DrawMakerBox(t);
  t.maker.NameBuffer = t.song.NameNumber(t.editor.CurrentInstrument);
  FetchInstrument(t);
  for (;;) {
    editor::ParkCursor(t);
    const KeyEvent k = platform::PlainArrow(t.Keys().ReadKey());
    const Command& command = k.IsExtended() ? kExtendedTable[k.scan] : kAsciiTable[k.ascii];
    if (command.action(t, k, command.arg) == Next::Leave) break;
  }
  StoreIntoSong(t);
  replay::SetWorkingInstrument(t, 0, song::Instrument{});
  // Leaving the maker does not silence a song that plays live.
  if (!editor::LivePlaying(t)) replay::SilenceAllVoices(t);
}

}  // namespace fennick::instruments
