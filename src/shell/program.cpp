// Start-up, the main key loop with its two key tables, the quit confirmation and the shutdown.
#include "shell/program.h"

#include <array>
#include <string>
#include <vector>

#include "editor/block.h"
#include "editor/cell_editing.h"
#include "editor/live_play.h"
#include "editor/note_keys.h"
#include "editor/order_list.h"
#include "editor/order_page.h"
#include "editor/page.h"
#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "editor/play_commands.h"
#include "editor/row_edit.h"
#include "editor/status_display.h"
#include "instruments/instrument_maker.h"
#include "instruments/instrument_page.h"
#include "editor/undo_history.h"
#include "platform/cp437.h"
#include "replay/frame_clock.h"
#include "replay/opl_access.h"
#include "replay/sequencer.h"
#include "replay/note_spectrum.h"
#include "replay/voice.h"
#include "shell/autosave.h"
#include "shell/dialogs.h"
#include "shell/extra_room_view.h"
#include "shell/document.h"
#include "shell/main_screen.h"
#include "shell/module_commands.h"
#include "shell/module_load.h"
#include "shell/tracker.h"

namespace fennick::shell {

namespace {

namespace key = platform::key;
using platform::KeyEvent;

// Turns key presses into tracker actions and wraps them in start-up and shutdown. RunFennick calls
// StartUp, then MainLoop, which hands one key at a time to DispatchKey; that looks it up in one of
// two 256-entry tables, one indexed by ASCII code, the other by scan code. An entry pairs an
// action with a menu highlight code. The state the commands share lives in the Tracker they are
// given. StartUp has to run first, since it creates the empty song and starts the frame timer;
// PutMachineBack takes the timer down again on the way out.
constexpr int kNoHighlight = -1;
constexpr int kSetHighlightOnly = 100;  // Alt-I: the code is set, nothing is painted

// One command of a key table; it is given the key that chose it.
struct Command {
  void (*action)(Tracker&, KeyEvent) = nullptr;
  int highlight = kNoHighlight;
};

// A command that does not look at its key.
template <auto Action>
void Plain(Tracker& t, KeyEvent) {
  Action(t);
}

// The old item is unpainted while MenuHighlight still names it, and only then is the new code
// stored and painted. Codes from 100 up are stored without painting: Alt-I passes 109, which
// leaves 9. kNoHighlight has to be tested first, because -1 would otherwise be stored as 65535.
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
  t.history.MarkSongReplaced();
  ImportMod(t);
  t.editor.OrderCursor = 0;
  editor::ShowOrderPosition(t);
  editor::PlaceEditCursor(t);
}

// Attribute controller register 11h holds the border colour, so the screen edge shows colour 1
// while edit mode is on and colour 0 while it is off.
void ToggleEditMode(Tracker& t) {
  t.editor.EditMode = !t.editor.EditMode;
  replay::WriteAttributeRegister(t, 0x11, t.editor.EditMode ? 1 : 0);
}

void NextInstrumentCommand(Tracker& t) {
  // At the last instrument, 31, the key does nothing, not even a redraw; the counterpart below
  // stops at 1 in the same way.
  if (t.editor.CurrentInstrument >= 31) return;
  editor::NextInstrument(t);
  editor::ShowInstrument(t);
  editor::PlaceEditCursor(t);
}

void PreviousInstrumentCommand(Tracker& t) {
  if (t.editor.CurrentInstrument <= 1) return;
  editor::PreviousInstrument(t);
  editor::ShowInstrument(t);
  editor::PlaceEditCursor(t);
}

// Receives each ASCII code that has no command of its own, so the functions called here are also
// given characters that are neither note keys nor digits. Outside edit mode the key only previews;
// in edit mode sub-column 0 takes a note and the others take digits.
void NoteOrDigit(Tracker& t, KeyEvent k) {
  if (!t.editor.EditMode) {
    editor::PreviewNote(t, k.ascii);
  } else if (t.editor.CursorSubColumn == 0) {
    editor::EnterNote(t, k.ascii);
  } else {
    editor::EnterCellDigit(t, k.ascii);
  }
}

// Ctrl-P, Ctrl-T, Ctrl-G: live play starts, or stops whichever of the three is pressed.
void LivePlayCommand(Tracker& t, KeyEvent k) {
  editor::LiveStart how{};
  if (!editor::LiveStartOfKey(k, how)) return;
  if (editor::LivePlaying(t)) {
    editor::StopLivePlay(t);
    DrawMainScreen(t);
    editor::PlaceEditCursor(t);
    return;
  }
  ClearSpectrum(t);
  editor::StartLivePlay(t, how);
  ShowLivePlayback(t);
}

void FollowCommand(Tracker& t) { editor::ToggleFollow(t); }

// The main screen again after a page over it.
void ShowMainScreenAgain(Tracker& t) {
  DrawMainScreen(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
  if (editor::LivePlaying(t)) ShowLivePlayback(t);
  editor::PlaceEditCursor(t);
}

void OrderListPageCommand(Tracker& t) {
  editor::OrderListPage page(t);
  editor::RunPage(t, page);
  ShowMainScreenAgain(t);
}

void InstrumentListPageCommand(Tracker& t) {
  instruments::InstrumentListPage page(t);
  editor::RunPage(t, page);
  ShowMainScreenAgain(t);
}

// ---- commands of the extended table

void PlayPatternKey(Tracker& t) {
  ClearSpectrum(t);
  editor::PlayCurrentPattern(t);
  DrawMainScreen(t);
}

void InstrumentMakerKey(Tracker& t) {
  instruments::InstrumentMaker(t);
  // The maker drew over the header and the pattern view.
  DrawMainScreen(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
}

void PlaySongKey(Tracker& t) {
  ClearSpectrum(t);
  editor::PlaySongFromPosition(t);
  DrawMainScreen(t);
}

void LoadModuleKey(Tracker& t) {
  t.history.MarkSongReplaced();
  LoadModule(t);
  t.editor.OrderCursor = 0;
  editor::ShowOrderPosition(t);
  editor::PlaceEditCursor(t);
}

void ToggleOctaveShiftKey(Tracker& t) {
  editor::ToggleOctaveShift(t);
  editor::ShowShiftIndicator(t);
}

void ToggleMarksKey(Tracker& t) {
  editor::ToggleMarkFourthRows(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
}

// The row is a template argument because the key table holds plain function pointers, which cannot
// carry a value. JumpKey<16> and JumpKey<32> are thus two separate functions.
template <int Row>
void JumpKey(Tracker& t) {
  editor::JumpToRow(t, Row);
}

// The voice index is the distance from Alt-1: 0 for Alt-1, 8 for Alt-9. This relies on the nine
// scan codes being consecutive, as does the loop that enters them in the extended table.
void ToggleVoiceKey(Tracker& t, KeyEvent k) { replay::ToggleVoice(t, k.scan - key::kAlt1); }

// ---- commands added to the classic keys

void PlayFromCursorRowKey(Tracker& t) {
  ClearSpectrum(t);
  editor::PlaySongFromCursorRow(t);
  DrawMainScreen(t);
}

// After an undo or redo anything of the header may have changed.
void ShowUndoneChange(Tracker& t) {
  DrawMainScreen(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
  editor::PlaceEditCursor(t);
}

void UndoKey(Tracker& t) {
  // The screen is drawn again only when UndoChange reports that it did something.
  if (editor::UndoChange(t)) ShowUndoneChange(t);
}

void RedoKey(Tracker& t) {
  if (editor::RedoChange(t)) ShowUndoneChange(t);
}

template <bool AllChannels>
void InsertRowKey(Tracker& t) {
  editor::InsertRow(t, AllChannels);
}

template <bool AllChannels>
void DeleteRowKey(Tracker& t) {
  editor::DeleteRow(t, AllChannels);
}

template <int Semitones>
void TransposeKey(Tracker& t) {
  editor::TransposeNotes(t, Semitones);
}

template <int Rows, int Channels>
void SelectKey(Tracker& t) {
  editor::ExtendSelection(t, Rows, Channels);
}

// Del clears an open selection, else the cell under the cursor.
void DelKey(Tracker& t) {
  if (!editor::ClearSelection(t)) editor::ClearCell(t);
}

std::array<Command, 256> BuildAsciiTable() {
  std::array<Command, 256> table{};
  for (auto& c : table) c = {NoteOrDigit, kNoHighlight};
  table[key::kTab] = {Plain<editor::CursorNextChannel>, kNoHighlight};
  table[key::kCtrlEnter] = {Plain<ReleaseCurrentVoice>, kNoHighlight};
  table[key::kCtrlL] = {Plain<ImportModCommand>, 3};
  table[key::kCtrlQ] = {nullptr, kNoHighlight};  // the quit confirmation follows the dispatch
  table[key::kCtrlS] = {Plain<SaveCompressed>, 7};
  table[key::kSpace] = {Plain<ToggleEditMode>, kNoHighlight};
  table['+'] = {Plain<NextInstrumentCommand>, kNoHighlight};
  table['-'] = {Plain<PreviousInstrumentCommand>, kNoHighlight};
  table[key::kBackspace] = {Plain<DeleteRowKey<false>>, kNoHighlight};
  // Keys that give no note and no digit among the classic keys.
  for (uint8_t k : {key::kCtrlP, key::kCtrlT, key::kCtrlG}) table[k] = {LivePlayCommand, kNoHighlight};
  table[key::kCtrlF] = {Plain<FollowCommand>, kNoHighlight};
  table[key::kCtrlO] = {Plain<OrderListPageCommand>, kNoHighlight};
  table[key::kCtrlN] = {Plain<InstrumentListPageCommand>, kNoHighlight};
  return table;
}

std::array<Command, 256> BuildExtendedTable() {
  std::array<Command, 256> table{};
  table[key::kShiftTab] = {Plain<editor::CursorPreviousChannel>, kNoHighlight};
  table[key::kAltE] = {Plain<editor::EnterSongLength>, 4};
  table[key::kAltR] = {Plain<editor::EnterRestartPosition>, 8};
  table[key::kAltT] = {Plain<PlayPatternKey>, 5};
  table[key::kAltI] = {Plain<InstrumentMakerKey>, kSetHighlightOnly + 9};
  table[key::kAltO] = {Plain<editor::EditOrderList>, 0};
  table[key::kAltP] = {Plain<PlaySongKey>, 1};
  table[key::kAltS] = {Plain<SaveModule>, 6};
  table[key::kAltL] = {Plain<LoadModuleKey>, 2};
  table[key::kAltC] = {Plain<FrameRateDialog>, 11};
  table[key::kF1] = {Plain<QuickHelp>, kNoHighlight};
  table[key::kF2] = {Plain<editor::MarkBlockStart>, kNoHighlight};
  table[key::kF3] = {Plain<editor::MarkBlockEnd>, kNoHighlight};
  table[key::kF4] = {Plain<editor::PasteBlock>, kNoHighlight};
  table[key::kF5] = {Plain<JumpKey<0>>, kNoHighlight};
  table[key::kF6] = {Plain<JumpKey<16>>, kNoHighlight};
  table[key::kF7] = {Plain<JumpKey<32>>, kNoHighlight};
  table[key::kF8] = {Plain<JumpKey<48>>, kNoHighlight};
  table[key::kF9] = {Plain<JumpKey<63>>, kNoHighlight};
  table[key::kUp] = {Plain<editor::RowUp>, kNoHighlight};
  table[key::kPgUp] = {Plain<editor::PreviousPattern>, kNoHighlight};
  table[key::kLeft] = {Plain<editor::CursorLeft>, kNoHighlight};
  table[key::kRight] = {Plain<editor::CursorRight>, kNoHighlight};
  table[key::kDown] = {Plain<editor::RowDown>, kNoHighlight};
  table[key::kPgDn] = {Plain<editor::NextPattern>, kNoHighlight};
  table[key::kDel] = {Plain<DelKey>, kNoHighlight};
  table[key::kShiftF1] = {Plain<ToggleOctaveShiftKey>, kNoHighlight};
  table[key::kCtrlF1] = {Plain<ToggleMarksKey>, kNoHighlight};
  table[key::kCtrlPgDn] = {Plain<editor::NextSongPosition>, kNoHighlight};
  for (int k = key::kAlt1; k <= key::kAlt9; ++k) table[static_cast<size_t>(k)] = {ToggleVoiceKey, kNoHighlight};
  table[key::kCtrlPgUp] = {Plain<editor::PreviousSongPosition>, kNoHighlight};
  // Keys the classic layout leaves free. Where a common terminal cannot send one, a second key does
  // the same: Alt-N for Alt-Ins, Alt-D for Alt-Backspace, Alt-. and Alt-, for the octaves (a
  // terminal sends no Alt-*); Alt-= is the code of Alt-+, and the keypad's keys count as well.
  table[key::kAltZ] = {Plain<UndoKey>, kNoHighlight};
  table[key::kAltY] = {Plain<RedoKey>, kNoHighlight};
  table[key::kAltG] = {Plain<PlayFromCursorRowKey>, 1};
  table[key::kIns] = {Plain<InsertRowKey<false>>, kNoHighlight};
  table[key::kAltIns] = {Plain<InsertRowKey<true>>, kNoHighlight};
  table[key::kAltN] = {Plain<InsertRowKey<true>>, kNoHighlight};
  table[key::kAltBackspace] = {Plain<DeleteRowKey<true>>, kNoHighlight};
  table[key::kAltD] = {Plain<DeleteRowKey<true>>, kNoHighlight};
  table[key::kAltX] = {Plain<editor::CutBlock>, kNoHighlight};
  // Shift with the arrows selects a block; Alt-B makes the plain arrows do it, for terminals
  // that send Shift's arrows as plain ones (the Linux console, screen).
  table[key::kShiftUp] = {Plain<SelectKey<-1, 0>>, kNoHighlight};
  table[key::kShiftDown] = {Plain<SelectKey<1, 0>>, kNoHighlight};
  table[key::kShiftLeft] = {Plain<SelectKey<0, -1>>, kNoHighlight};
  table[key::kShiftRight] = {Plain<SelectKey<0, 1>>, kNoHighlight};
  table[key::kAltB] = {Plain<editor::ToggleArrowsSelect>, kNoHighlight};
  for (uint8_t k : {key::kAltEquals, key::kAltKeypadPlus}) table[k] = {Plain<TransposeKey<1>>, kNoHighlight};
  for (uint8_t k : {key::kAltMinus, key::kAltKeypadMinus}) table[k] = {Plain<TransposeKey<-1>>, kNoHighlight};
  for (uint8_t k : {key::kAltKeypadStar, key::kAltU}) table[k] = {Plain<TransposeKey<12>>, kNoHighlight};
  for (uint8_t k : {key::kAltSlash, key::kAltKeypadSlash}) {
    table[k] = {Plain<TransposeKey<-12>>, kNoHighlight};
  }
  return table;
}

// DispatchKey indexes both tables without a range check, so scan and ASCII codes have to stay
// below 256.
const std::array<Command, 256> kAsciiTable = BuildAsciiTable();
const std::array<Command, 256> kExtendedTable = BuildExtendedTable();

// True when the user confirms.
bool QuitConfirmation(Tracker& t) {
  auto& con = t.Con();
  con.ConsoleGoto(1, 4);
  con.SetTextColour(15);
  con.ConsoleWrite("\aAre you sure? (Unsaved changes will be LOST!!)   [Y] to quit");
  platform::KeyEvent key = t.Keys().ReadKey();  // an extended key is taken whole
  // An extended key never confirms, whatever its ASCII field holds; any key other than y or Y
  // means no.
  const bool yes = !key.IsExtended() && (key.ascii == 'y' || key.ascii == 'Y');
  con.ConsoleGoto(1, 4);
  con.SetTextColour(7);
  // The prompt prints 60 characters after its bell, so 73 blanks from the same column wipe it
  // completely.
  con.ConsoleWrite(std::string(73, ' '));
  editor::PlaceEditCursor(t);
  return yes;
}

// The keys that end live play before they do anything: loads, an undo or redo of one, the modal
// playback commands, quit.
bool StopsLivePlay(const Tracker& t, KeyEvent k) {
  if (k.IsExtended()) {
    return k.scan == key::kAltL || k.scan == key::kAltP || k.scan == key::kAltT || k.scan == key::kAltG ||
           (k.scan == key::kAltZ && t.history.UndoReplacesSong()) ||
           (k.scan == key::kAltY && t.history.RedoReplacesSong());
  }
  return k.ascii == key::kCtrlL || k.ascii == key::kCtrlQ;
}

// A key that writes into the pattern: the row it moves down by does not end follow.
bool EntersIntoPattern(KeyEvent k, const Command& command) {
  return k.IsExtended() ? k.scan == key::kDel : command.action == NoteOrDigit;
}

// The main screen as a page: its keys go through the two key tables, its frames show live play.
class MainPage final : public editor::Page {
 public:
  explicit MainPage(Tracker& t) : t_(t) {}
  void Draw() override {
    DrawMainScreen(t_);
    editor::RedrawPatternView(t_, t_.editor.CursorRow);
    ShowExtraRoom(t_);
  }
  bool Key(KeyEvent k) override {
    t_.shell.MessageStanding = false;
    if (DispatchKey(t_, k)) return false;
    // What the host has to tell is shown as soon as the program looks again: after each key.
    ShowHostNotices(t_);
    ShowExtraRoom(t_);
    return true;
  }
  void Frame() override {
    ShowLivePlayback(t_);
    ShowExtraRoom(t_);
  }

 private:
  Tracker& t_;
};

}  // namespace

std::vector<KeyEvent> MainScreenBoundKeys() {
  std::vector<KeyEvent> keys;
  for (size_t code = 1; code < kAsciiTable.size(); ++code) {
    // Ctrl-Q has no action: the quit confirmation follows the dispatch.
    if (kAsciiTable[code].action != NoteOrDigit) keys.push_back(KeyEvent::Ascii(static_cast<uint8_t>(code)));
  }
  for (size_t code = 0; code < kExtendedTable.size(); ++code) {
    if (kExtendedTable[code].action) keys.push_back(KeyEvent::Extended(static_cast<uint8_t>(code)));
  }
  return keys;
}

void StartUp(Tracker& t, const StartOptions& options) {
  auto& con = t.Con();
  con.ConsoleWindow(1, 1, 80, 25);
  t.editor.KeyLayout = options.keyLayout;
  t.shell.OutputLine = options.outputLine;
  t.shell.SecondKeys = options.secondKeys;
  if (options.showTitle) TitleScreen(t, options.keptWork ? &*options.keptWork : nullptr);
  t.FileMaskIns = "*.ins";
  t.shell.FileMaskMod = "*.mod";
  t.shell.FileMaskSong = "*.fnk";
  if (t.requester.places.startDirectory.empty()) {
    t.requester = filereq::RequesterState::ForThisUser(t.Files());
  }
  if (!options.examplesDirectory.empty()) t.requester.places.examplesDirectory = options.examplesDirectory;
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
  editor::PublishNoteKeys(t);
  t.editor.MarkFourthRows = false;
  replay::ResetCardAndDefaults(t);
  t.editor.CurrentInstrument = 1;
  t.editor.CurrentChannel = 0;
  editor::NewSong(t);
  replay::InstallFrameInterrupt(t);
  t.song.FrameRate = 50;
  replay::StartFrameTimer(t, 50);
  replay::ResetPlayClock(t);
  DrawMainScreen(t);
  editor::RedrawPatternView(t, 0);
  replay::UpdatePlayClock(t);
  editor::PlaceEditCursor(t);
  t.editor.EditMode = false;
  bool recovered = false;
  if (options.recoveryPath) {
    recovered = LoadModuleAndReport(t, *options.recoveryPath);
    if (recovered) t.history.SetDocumentName(options.recoveredName);
  } else if (options.songPath) {
    LoadModuleAndReport(t, *options.songPath);
  }
  // What the program starts with is the history's beginning; a recovered song is in no file.
  editor::ResetHistory(t);
  if (recovered) t.history.MarkUnsaved();
  t.shell.Recovery = options.recovery;
  if (recovered && t.shell.Recovery) t.shell.Recovery->Recovered(*options.recoveryPath, options.recoveredName);
  t.shell.RecoveryState = t.history.CurrentState();
  t.shell.RecoveryModified = t.history.Modified();
  ShowDocumentTitle(t);
}

bool IsTransposeKey(KeyEvent k) {
  if (!k.IsExtended()) return false;
  for (uint8_t code : {key::kAltEquals, key::kAltKeypadPlus, key::kAltMinus, key::kAltKeypadMinus,
                       key::kAltKeypadStar, key::kAltU, key::kAltSlash, key::kAltKeypadSlash}) {
    if (k.scan == code) return true;
  }
  return false;
}

bool IsSelectKey(KeyEvent k) {
  return k.IsExtended() && k.scan >= key::kShiftUp && k.scan <= key::kShiftRight;
}

// With Alt-B on, the plain arrows are Shift's; any other key but Alt-B ends that. A selection
// stays open for its own keys and the transpositions; Del and Alt-X close it themselves.
KeyEvent SelectionKey(Tracker& t, KeyEvent k) {
  auto& e = t.editor;
  if (e.ArrowsSelect && k.IsExtended()) {
    switch (k.scan) {
      case key::kUp: return KeyEvent::Extended(key::kShiftUp);
      case key::kDown: return KeyEvent::Extended(key::kShiftDown);
      case key::kLeft: return KeyEvent::Extended(key::kShiftLeft);
      case key::kRight: return KeyEvent::Extended(key::kShiftRight);
      default: break;
    }
  }
  if (k != KeyEvent::Extended(key::kAltB)) e.ArrowsSelect = false;
  const bool keepsSelection = IsSelectKey(k) || IsTransposeKey(k) || k == KeyEvent::Extended(key::kDel) ||
                              k == KeyEvent::Extended(key::kAltX) || k == KeyEvent::Extended(key::kAltB);
  if (!keepsSelection) e.Selecting = false;
  return k;
}

bool DispatchKey(Tracker& t, platform::KeyEvent k) {
  // A notice from the last command goes; the key is still this one's.
  editor::ClearNotice(t);
  k = SelectionKey(t, k);
  const Command& command = k.IsExtended() ? kExtendedTable[k.scan] : kAsciiTable[k.ascii];
  if (editor::LivePlaying(t) && StopsLivePlay(t, k)) {
    editor::StopLivePlay(t);
    DrawMainScreen(t);
  }
  SetHighlight(t, command.highlight);
  const uint16_t row = t.editor.CursorRow;
  const uint16_t pattern = t.editor.CurrentPattern;
  // Whatever the command does to the song is one step of its history.
  editor::BeginSongChange(t);
  if (command.action) command.action(t, k);
  const bool moved = row != t.editor.CursorRow || pattern != t.editor.CurrentPattern;
  editor::AfterLiveKey(t, moved && !EntersIntoPattern(k, command));
  editor::EndSongChange(t);
  ShowDocumentTitle(t);
  KeepUnsavedWork(t);
  // Only Ctrl-Q asks; the extended key with the same code (Alt-W) does not.
  return k == KeyEvent::Ascii(key::kCtrlQ) && QuitConfirmation(t);
}

void MainLoop(Tracker& t) {
  ShowHostNotices(t);
  ShowExtraRoom(t);
  MainPage page(t);
  while (page.Key(editor::ReadPageKey(t, page))) {
  }
}

void PutMachineBack(Tracker& t) {
  editor::StopLivePlay(t);
  replay::SilenceAllVoices(t);
  replay::RestoreTimer(t);
  replay::RestoreTimerVector(t);
  replay::WriteAttributeRegister(t, 0x11, 0);
}

void ShutDown(Tracker& t) {
  PutMachineBack(t);
  auto& con = t.Con();
  // The window goes back to the full screen before the clear, so that the whole screen is wiped
  // and the closing lines start at the top left.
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
    KeepUnsavedWorkBeforeExit(t);
    ShutDown(t);
    return 0;
  } catch (const platform::ShutdownRequested&) {
    // The system asked the program to end (the terminal's Ctrl-Break, SIGTERM, SIGHUP): the
    // same orderly shutdown as a confirmed quit, unsaved work kept first.
    try {
      if (started) KeepUnsavedWorkBeforeExit(t);
    } catch (...) {
    }
    try {
      ShutDown(t);
    } catch (...) {
    }
    return 0;
  }
}

}  // namespace fennick::shell
