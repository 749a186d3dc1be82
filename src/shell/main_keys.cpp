// The main screen's keys in words.
#include "shell/main_keys.h"

namespace fennick::shell {

namespace {

namespace key = platform::key;
using platform::KeyEvent;

// A is for keys known by their character code, X for keys known by their scan code. The choice
// must fit the key, because IsClassicKey reads a different field for each kind; the wrong helper
// would have the number looked up in the wrong list.
KeyEvent A(uint8_t code) { return KeyEvent::Ascii(code); }
KeyEvent X(uint8_t scan) { return KeyEvent::Extended(scan); }

std::vector<KeyEvent> Voices() {
  std::vector<KeyEvent> codes;
  // The codes from Alt-1 to Alt-9 are taken as one unbroken ascending run, as IsClassicKey does
  // too. The loop counts in int, hence the cast back to the eight bits X takes.
  for (int k = key::kAlt1; k <= key::kAlt9; ++k) codes.push_back(X(static_cast<uint8_t>(k)));
  return codes;
}

// An entry holds the keys' wording, what they do, and their codes. Where the wording names the
// keys one by one, separated by a comma and a blank, the codes must stand in the same order,
// because KeysOf pairs them by position: in "Alt-Z, Alt-Y" the second code yields "Alt-Y". If the
// two counts differ, as with the four codes of "Alt-+ (Alt-=), Alt--", KeysOf gives the whole
// wording. Swapping codes in an entry with equal counts would therefore name the wrong key without
// any error.
platform::KeySection Build() {
  // The order here is also the order of the help page, which takes the entries with at least one
  // code that IsClassicKey does not know. An entry with an empty code list is plain description:
  // no search by code finds it and that page leaves it out. The page also cuts each row at 80
  // columns, leaving 55 for the action when the wording has at most 23 characters, so the words
  // that matter most belong at the front of the action.
  return {"Main screen", {
      {"Up, Down", "one row up or down (row 63 and row 0 wrap to each other)", {X(key::kUp), X(key::kDown)}},
      {"Left, Right", "one field left or right: note, instrument, effect, two parameter digits; on to the next or "
                      "previous channel", {X(key::kLeft), X(key::kRight)}},
      {"Tab, Shift-Tab", "the same field of the next or previous channel", {A(key::kTab), X(key::kShiftTab)}},
      {"F5, F6, F7, F8, F9", "jump to row 0, 16, 32, 48, 63",
       {X(key::kF5), X(key::kF6), X(key::kF7), X(key::kF8), X(key::kF9)}},
      {"PgUp, PgDn", "previous or next pattern (PgDn past the last one makes a new, empty pattern)",
       {X(key::kPgUp), X(key::kPgDn)}},
      {"Ctrl-PgUp, Ctrl-PgDn", "previous or next song position and its pattern", {X(key::kCtrlPgUp), X(key::kCtrlPgDn)}},
      {"Space", "edit mode on or off (the screen border is blue while it is on)", {A(key::kSpace)}},
      {"note keys", "with edit mode off: play the note on the cursor's channel; on: also write note and instrument "
                    "into the cell and go a row down", {}},
      {"0-9, a-v", "with edit mode on, in the instrument field: instrument 0..31 (then a row down)", {}},
      {"0-9, a-f", "with edit mode on, in the effect and parameter fields: one hexadecimal digit", {}},
      {"Del", "clear the cell and go a row down (in either edit mode); with a selection open, clear its cells",
       {X(key::kDel)}},
      {"+, -", "next or previous instrument (1..31)", {A('+'), A('-')}},
      {"Shift-F1", "octave shift: the note keys one octave higher", {X(key::kShiftF1)}},
      {"Ctrl-F1", "mark every fourth row with a cyan background", {X(key::kCtrlF1)}},
      {"Ctrl-Enter", "release the note sounding on the cursor's channel", {A(key::kCtrlEnter)}},
      {"F2", "mark the block's top-left corner", {X(key::kF2)}},
      {"F3", "mark its bottom-right corner and copy it", {X(key::kF3)}},
      {"F4", "paste the block at the cursor", {X(key::kF4)}},
      {"Alt-1 .. Alt-9", "voice 1..9 off and on", Voices()},
      {"Alt-P", "play the song from the current song position; any key stops", {X(key::kAltP)}},
      {"Alt-T", "play the current pattern; any key stops", {X(key::kAltT)}},
      {"Alt-G", "play the song from the cursor's row of the current song position, chased there; any key stops",
       {X(key::kAltG)}},
      {"Ctrl-P, Ctrl-T, Ctrl-G",
       "live play: the song from the current song position / the current pattern looped / the song from the "
       "cursor's row, while editing goes on; any of the three stops it",
       {A(key::kCtrlP), A(key::kCtrlT), A(key::kCtrlG)}},
      {"Ctrl-F", "during live play: the pattern view follows the playing row, or stops following it", {A(key::kCtrlF)}},
      {"Alt-O", "edit the order list (see Order list)", {X(key::kAltO)}},
      {"Alt-E, Alt-R", "type the song length / the restart position", {X(key::kAltE), X(key::kAltR)}},
      {"Alt-C", "type the frame rate", {X(key::kAltC)}},
      {"Alt-S", "save the song as a module file under a typed name", {X(key::kAltS)}},
      {"Alt-L", "load a song, chosen in the file requester", {X(key::kAltL)}},
      {"Ctrl-L", "import the patterns, song length and order list of an Amiga MOD", {A(key::kCtrlL)}},
      {"Ctrl-S", "save the compressed form of the song under a typed name", {A(key::kCtrlS)}},
      {"Alt-I", "the instrument maker for the current instrument", {X(key::kAltI)}},
      {"Alt-Z, Alt-Y", "undo the last change to the song, redo it", {X(key::kAltZ), X(key::kAltY)}},
      {"Ins", "an empty cell at the cursor's row in the cursor's channel; the rows below move down",
       {X(key::kIns)}},
      {"Alt-Ins, Alt-N", "the same in all nine channels", {X(key::kAltIns), X(key::kAltN)}},
      {"Backspace", "the cell at the cursor's row goes from the cursor's channel; the rows below move up",
       {A(key::kBackspace)}},
      {"Alt-Backspace, Alt-D", "the same in all nine channels", {X(key::kAltBackspace), X(key::kAltD)}},
      {"Shift-Up, Shift-Down, Shift-Left, Shift-Right",
       "select: a corner at the cursor, the block to the cursor ready as after F3",
       {X(key::kShiftUp), X(key::kShiftDown), X(key::kShiftLeft), X(key::kShiftRight)}},
      {"Alt-B", "the plain arrows select until another key (for terminals that send Shift's arrows plain)",
       {X(key::kAltB)}},
      {"Ctrl-O", "the order-list page: every song position, its pattern, the length and the restart",
       {A(key::kCtrlO)}},
      {"Ctrl-N", "the instruments page: the 31 instruments, heard, chosen, copied, opened in the maker",
       {A(key::kCtrlN)}},
      {"Alt-X", "cut the block (an open selection as it stands): mark its bottom-right corner, copy it as F3 does, "
                "then clear its cells",
       {X(key::kAltX)}},
      {"Alt-+ (Alt-=), Alt--", "transpose the block ready to paste (or the cursor's channel) a semitone up / down",
       {X(key::kAltEquals), X(key::kAltKeypadPlus), X(key::kAltMinus), X(key::kAltKeypadMinus)}},
      {"Alt-* (Alt-U), Alt-/", "the same, an octave up / down",
       {X(key::kAltKeypadStar), X(key::kAltU), X(key::kAltSlash), X(key::kAltKeypadSlash)}},
      {"F1", "the quick help", {X(key::kF1)}},
      {"Ctrl-Q", "quit (asks first; Y quits)", {A(key::kCtrlQ)}},
  }};
}

}  // namespace

// Hands out the one shared list by reference, so callers can hold on to it while the program runs,
// and none of them can change it.
const platform::KeySection& MainScreenKeys() {
  // Built at the first call and kept: KeysOf asks for the list again for every second key, and
  // without the static each call would assemble all the entries anew. The language guarantees that
  // this initialisation happens once, even if two threads arrive together.
  static const platform::KeySection section = Build();
  return section;
}

}  // namespace fennick::shell
