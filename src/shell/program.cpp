// Start-up, the main key loop with its two key tables, the quit confirmation and the shutdown.
#include "shell/program.h"

#include <array>
#include <string>
#include <vector>

#include "editor/block.h"
#include "editor/cell_editing.h"
#include "editor/order_list.h"
#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "platform/cp437.h"
#include "replay/frame_clock.h"
#include "replay/opl_access.h"
#include "replay/sequencer.h"
#include "replay/note_spectrum.h"
#include "replay/voice.h"
#include "shell/dialogs.h"
#include "shell/main_screen.h"
#include "shell/module_commands.h"
#include "shell/module_load.h"
#include "shell/tracker.h"

namespace fennick::shell {

namespace {

using platform::key::kCtrlQ;
constexpr int kNoHighlight = -1;
constexpr int kSetHighlightOnly = 100;  // Alt-I: the code is set, nothing is painted

struct Command {
  void (*action)(Tracker&) = nullptr;
  int highlight = kNoHighlight;
};

void SetHighlight(Tracker& t, int code) {
  if (code == kNoHighlight) return;
  if (code >= kSetHighlightOnly) {
    t.shell.MenuHighlight = static_cast<uint16_t>(code - kSetHighlightOnly);
    return;
  }
  UnhighlightMenuItem(t);
  t.shell.MenuHighlight = static_cast<uint16_t>(code);
  HighlightMenuItem(t);
}

// ---- commands of the ASCII table

void ReleaseCurrentVoice(Tracker& t) { replay::ReleaseNote(t, t.editor.CurrentChannel); }

void ImportModCommand(Tracker& t) {
  ImportMod(t);
  t.editor.OrderCursor = 0;
  ShowOrderPosition(t);
  PlaceEditCursor(t);
}

void ToggleEditMode(Tracker& t) {
  t.editor.EditMode = !t.editor.EditMode;
  replay::WriteAttributeRegister(t, 0x11, t.editor.EditMode ? 1 : 0);
}

void NextInstrumentCommand(Tracker& t) {
  if (t.editor.CurrentInstrument >= 31) return;
  editor::NextInstrument(t);
  ShowInstrument(t);
  PlaceEditCursor(t);
}

void PreviousInstrumentCommand(Tracker& t) {
  if (t.editor.CurrentInstrument <= 1) return;
  editor::PreviousInstrument(t);
  ShowInstrument(t);
  PlaceEditCursor(t);
}

void NoteOrDigit(Tracker& t) {
  if (!t.editor.EditMode) {
    editor::PreviewNote(t);
  } else if (t.editor.CursorSubColumn == 0) {
    editor::EnterNote(t);
  } else {
    editor::EnterCellDigit(t);
  }
}

// ---- commands of the extended table

void PlayPatternKey(Tracker& t) {
  ClearSpectrum(t);
  replay::PlayPatternCommand(t);
}

void InstrumentMakerKey(Tracker& t) {
  // The instrument maker replaces the whole screen; the main screen is drawn again after it.
  DrawMainScreen(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
}

void PlaySongKey(Tracker& t) {
  ClearSpectrum(t);
  replay::PlaySong(t);
  DrawMainScreen(t);
}

void LoadModuleKey(Tracker& t) {
  LoadModule(t);
  t.editor.OrderCursor = 0;
  ShowOrderPosition(t);
  PlaceEditCursor(t);
}

void ToggleOctaveShiftKey(Tracker& t) {
  editor::ToggleOctaveShift(t);
  ShowShiftIndicator(t);
}

void ToggleMarksKey(Tracker& t) {
  editor::ToggleMarkFourthRows(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
}

template <int Row>
void JumpKey(Tracker& t) {
  editor::JumpToRow(t, Row);
}

template <int Channel>
void ToggleVoiceKey(Tracker& t) {
  replay::ToggleVoice(t, Channel);
}

std::array<Command, 256> BuildAsciiTable() {
  std::array<Command, 256> table{};
  for (auto& c : table) c = {NoteOrDigit, kNoHighlight};
  table[9] = {editor::CursorNextChannel, kNoHighlight};
  table[10] = {ReleaseCurrentVoice, kNoHighlight};
  table[12] = {ImportModCommand, 3};
  table[17] = {nullptr, kNoHighlight};  // Ctrl-Q: the quit confirmation follows the dispatch
  table[19] = {SaveCompressed, 7};
  table[32] = {ToggleEditMode, kNoHighlight};
  table[43] = {NextInstrumentCommand, kNoHighlight};
  table[45] = {PreviousInstrumentCommand, kNoHighlight};
  return table;
}

std::array<Command, 256> BuildExtendedTable() {
  std::array<Command, 256> table{};
  table[15] = {editor::CursorPreviousChannel, kNoHighlight};
  table[18] = {editor::EnterSongLength, 4};
  table[19] = {editor::EnterRestartPosition, 8};
  table[20] = {PlayPatternKey, 5};
  table[23] = {InstrumentMakerKey, kSetHighlightOnly + 9};
  table[24] = {editor::EditOrderList, 0};
  table[25] = {PlaySongKey, 1};
  table[31] = {SaveModule, 6};
  table[38] = {LoadModuleKey, 2};
  table[46] = {FrameRateDialog, 11};
  table[59] = {QuickHelp, kNoHighlight};
  table[60] = {editor::MarkBlockStart, kNoHighlight};
  table[61] = {editor::MarkBlockEnd, kNoHighlight};
  table[62] = {editor::PasteBlock, kNoHighlight};
  table[63] = {JumpKey<0>, kNoHighlight};
  table[64] = {JumpKey<16>, kNoHighlight};
  table[65] = {JumpKey<32>, kNoHighlight};
  table[66] = {JumpKey<48>, kNoHighlight};
  table[67] = {JumpKey<63>, kNoHighlight};
  table[72] = {editor::RowUp, kNoHighlight};
  table[73] = {editor::PreviousPattern, kNoHighlight};
  table[75] = {editor::CursorLeft, kNoHighlight};
  table[77] = {editor::CursorRight, kNoHighlight};
  table[80] = {editor::RowDown, kNoHighlight};
  table[81] = {editor::NextPattern, kNoHighlight};
  table[83] = {editor::ClearCell, kNoHighlight};
  table[84] = {ToggleOctaveShiftKey, kNoHighlight};
  table[94] = {ToggleMarksKey, kNoHighlight};
  table[118] = {editor::NextSongPosition, kNoHighlight};
  table[120] = {ToggleVoiceKey<0>, kNoHighlight};
  table[121] = {ToggleVoiceKey<1>, kNoHighlight};
  table[122] = {ToggleVoiceKey<2>, kNoHighlight};
  table[123] = {ToggleVoiceKey<3>, kNoHighlight};
  table[124] = {ToggleVoiceKey<4>, kNoHighlight};
  table[125] = {ToggleVoiceKey<5>, kNoHighlight};
  table[126] = {ToggleVoiceKey<6>, kNoHighlight};
  table[127] = {ToggleVoiceKey<7>, kNoHighlight};
  table[128] = {ToggleVoiceKey<8>, kNoHighlight};
  table[132] = {editor::PreviousSongPosition, kNoHighlight};
  return table;
}

const std::array<Command, 256> kAsciiTable = BuildAsciiTable();
const std::array<Command, 256> kExtendedTable = BuildExtendedTable();

void QuitConfirmation(Tracker& t) {
  auto& con = t.Con();
  con.ConsoleGoto(1, 4);
  con.SetTextColour(15);
  con.ConsoleWrite("\aAre you sure? (Unsaved changes will be LOST!!)   [Y] to quit");
  platform::KeyEvent key = t.Keys().ReadKey();  // an extended key is taken whole
  bool yes = !key.IsExtended() && (key.ascii == 'y' || key.ascii == 'Y');
  t.shell.LastKey = yes ? kCtrlQ : platform::key::kSpace;
  con.ConsoleGoto(1, 4);
  con.SetTextColour(7);
  con.ConsoleWrite(std::string(73, ' '));
  PlaceEditCursor(t);
}

// The song named on the command line, loaded as Alt-L would load it. A file that cannot be used
// is said on the message line and the empty song stays; what a load mended is said the same way.
void LoadSongGivenAtStart(Tracker& t, const std::string& path) {
  std::string error;
  std::vector<std::string> warnings;
  if (!LoadModuleFile(t, path, error, &warnings)) {
    // The path is UTF-8; the screen shows code page 437.
    ShowMessageAndWait(t, platform::Utf8ToCp437(error) + " - press a key");
  } else {
    t.editor.OrderCursor = 0;
    ShowOrderPosition(t);
    if (!warnings.empty()) {
      std::string text = warnings.front();
      if (warnings.size() > 1) text += " (+" + std::to_string(warnings.size() - 1) + " more)";
      ShowMessageAndWait(t, "Mended: " + text + " - press a key");
    }
  }
  PlaceEditCursor(t);
}

}  // namespace

void StartUp(Tracker& t, const StartOptions& options) {
  auto& con = t.Con();
  con.ConsoleWindow(1, 1, 80, 25);
  if (options.showTitle) TitleScreen(t);
  t.shell.FileMaskIns = "*.ins";
  t.shell.FileMaskMod = "*.mod";
  t.shell.FileMaskSong = "*.fnk";
  t.shell.MenuHighlight = 0;
  con.SetTextBackground(0);
  con.ConsoleClear();
  con.SetTextColour(7);
  con.ConsoleGoto(80, 24);
  con.SetTextColour(0);
  con.SetTextBackground(0);
  con.ConsoleWrite(' ');
  t.replay.MasterVolume = 64;
  t.editor.OctaveShift = 0;
  t.editor.MarkFourthRows = false;
  replay::ResetCardAndDefaults(t);
  editor::NewSong(t);
  replay::InstallFrameInterrupt(t);
  t.song.FrameRate = 50;
  replay::StartFrameTimer(t, 50);
  replay::ResetPlayClock(t);
  DrawMainScreen(t);
  editor::RedrawPatternView(t, 0);
  replay::UpdatePlayClock(t);
  PlaceEditCursor(t);
  t.editor.EditMode = false;
  if (options.songPath) LoadSongGivenAtStart(t, *options.songPath);
}

bool DispatchKey(Tracker& t, uint8_t code, bool extended) {
  t.shell.LastKey = code;
  const Command& command = extended ? kExtendedTable[code] : kAsciiTable[code];
  SetHighlight(t, command.highlight);
  if (command.action) command.action(t);
  // Only Ctrl-Q asks; the extended key with the same code (Alt-W) does not.
  if (extended) return false;
  if (t.shell.LastKey == kCtrlQ) QuitConfirmation(t);
  return t.shell.LastKey == kCtrlQ;
}

void MainLoop(Tracker& t) {
  for (;;) {
    uint8_t code = t.Keys().ReadKeyCode();
    bool extended = code == 0;
    if (extended) code = t.Keys().ReadKeyCode();
    if (DispatchKey(t, code, extended)) return;
  }
}

void PutMachineBack(Tracker& t) {
  replay::SilenceAllVoices(t);
  replay::RestoreTimer(t);
  replay::RestoreTimerVector(t);
  replay::WriteAttributeRegister(t, 0x11, 0);
}

void ShutDown(Tracker& t) {
  PutMachineBack(t);
  auto& con = t.Con();
  con.ConsoleWindow(1, 1, 80, 25);
  con.SetTextColour(7);
  con.SetTextBackground(0);
  con.ConsoleClear();
  con.ConsoleWrite(std::string(kProgramName) + " - a music tracker for the OPL2 FM synthesizer");
  con.ConsoleNewLine();
  con.ConsoleWrite(std::string("Version ") + kProgramVersion);
  con.ConsoleNewLine();
}

int RunFennick(Tracker& t, const StartOptions& options) {
  bool started = false;
  try {
    StartUp(t, options);
    started = true;
    MainLoop(t);
    ShutDown(t);
    return 0;
  } catch (const platform::ShutdownRequested&) {
    // The system asked the program to end (the terminal's Ctrl-Break, SIGTERM, SIGHUP): the
    // same orderly shutdown as a confirmed quit.
    try {
      ShutDown(t);
    } catch (...) {
    }
    return 0;
  } catch (const platform::FatalError& error) {
    try {
      if (started || t.replay.SavedTimerVector) PutMachineBack(t);
    } catch (...) {
    }
    auto& con = t.Con();
    con.ConsoleWindow(1, 1, 80, 25);
    con.SetTextColour(7);
    con.SetTextBackground(0);
    con.ConsoleClear();
    con.ConsoleWrite("Runtime error " + std::to_string(error.code) + " at " + error.location + ".");
    con.ConsoleNewLine();
    return error.code;
  }
}

}  // namespace fennick::shell
