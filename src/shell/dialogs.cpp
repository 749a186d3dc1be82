// The title screen, the frame-rate dialog and the quick help.
#include "shell/dialogs.h"

#include <algorithm>
#include <string>

#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "platform/cp437.h"
#include "replay/frame_clock.h"
#include "shell/key_help_page.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "song/song.h"
#include "widgets/input_fields.h"
#include "widgets/message_line.h"

namespace fennick::shell {

// Kept in UTF-8 and converted only when QuickHelp writes it. The width that counts is in screen
// cells, not bytes: ½ and the frame characters take several bytes here but one cell each. Every
// row is 79 cells, one short of the screen, which is why QuickHelp ends each with a new line of
// its own.
const std::array<std::string_view, 24> kQuickHelpLines = {
    "┌─────────────────────────────────────────────────────────────────────────────┐",
    "│                               - QUICK HELP -                                │",
    "│                    read FNKT.DOC for more detailed help                     │",
    "│                                                                             │",
    "│ Editing:       F1: Quick help ;-)                                           │",
    "│          Shift F1: Shift Keyboard 1 Oktave up / down                        │",
    "│          Ctrl  F1: Mark every 4th pattern line                              │",
    "│                F2: Mark Block begin                                         │",
    "│                F3: Mark Block end                                           │",
    "│                F4: Paste Block                                              │",
    "│             F5-F9: Jump to 1st, 16th, 32th, 48th, 63th line of pattern      │",
    "│   Tab / Shift Tab: Jump to next / previous channel                          │",
    "│        Ctrl Enter: Release Sustaining Sound                                 │",
    "│             Space: Toggle Editmode (blue border = edit mode)                │",
    "│                                                                             │",
    "│ Command summary:                                                            │",
    "│                                                                             │",
    "│   0xy  Arpeggio. x=1st ½note add, y=2nd Axy  Volume Slide. x=upspeed,y=down │",
    "│   1xx  Slide up. xx = upspeed           Bxx  Position jump. xx = next pos   │",
    "│   2xx  Slide down. xx = downspeed       Cxx  Set Volume. xx = 0..40         │",
    "│   3xx  Portamento. xx = up/downspeed    Dxx  xx = Break pos in next pattern │",
    "│   800  Release Sustaining Note.         Fxx  Set Speed. xx = 00..1F         │",
    "│                                                                             │",
    "└─────────────────────────────────────────────────────────────────────────────┘",
};

namespace {

constexpr int kColumns = 80;

// One title row: the frame's sides in columns 1 and 80 and `text` starting at `column`.
std::string FramedRow(std::string_view text = {}, int column = 2) {
  // The row is built in CP437, one byte per screen column, so index and column correspond;
  // `column` counts from 1, hence the column - 1 below.
  std::string row(kColumns, ' ');
  row.front() = static_cast<char>(0xB3);  // │
  row.back() = static_cast<char>(0xB3);
  // Converted before it is placed: in UTF-8 one character could spread over several columns and
  // push the rest to the right.
  std::string bytes = platform::Utf8ToCp437(text);
  // Stops before the last index, so an overlong text is cut and the right side of the frame
  // survives. From column 8, for instance, 72 characters fit, in columns 8 to 79.
  for (size_t i = 0; i < bytes.size() && column - 1 + static_cast<int>(i) < kColumns - 1; ++i) {
    row[static_cast<size_t>(column - 1) + i] = bytes[i];
  }
  return row;
}

// `text` centred between columns `from` and `to`.
std::string CentredRow(std::string_view text, int from = 2, int to = kColumns - 1) {
  // Both ends are inclusive. With the defaults the width is 78, so a text of 20 characters gets
  // (78 - 20) / 2 = 29 blanks and starts in column 31; an odd spare column falls on the right.
  int width = to - from + 1;
  int length = static_cast<int>(platform::Utf8ToCp437(text).size());
  // A text wider than the range starts at `from` and may run past `to`; only the frame's side cuts
  // it. The UTF-8 text is passed on, since FramedRow does the conversion itself.
  return FramedRow(text, from + std::max(0, (width - length) / 2));
}

// Takes CP437 codes for the corners, not UTF-8, and the finished row goes to the console without
// conversion.
std::string Edge(uint8_t left, uint8_t right) {
  std::string row(kColumns, static_cast<char>(0xCD));  // ═
  row.front() = static_cast<char>(left);
  row.back() = static_cast<char>(right);
  return row;
}

std::string Rule(int from, int count) {
  // Collected in UTF-8 because FramedRow converts what it is given; `count` is in columns, so
  // Rule(22, 41) covers columns 22 to 62.
  std::string rule;
  for (int i = 0; i < count; ++i) rule += "─";
  return FramedRow(rule, from);
}

// Works byte by byte and capitalises only a to z, so the word has to be plain ASCII. "abc" becomes
// "A B C": n characters take 2n - 1 columns.
std::string LetterSpaced(std::string_view word) {
  std::string spaced;
  for (char c : word) {
    if (!spaced.empty()) spaced += ' ';
    spaced += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return spaced;
}

std::array<std::string, 24> TitleRows(const Tracker& t, const KeptWork* kept) {
  std::array<std::string, 24> rows;
  // Every row starts as an empty framed one, so rows left unset below, including those of the
  // optional notices, still show the frame's sides.
  rows.fill(FramedRow());
  rows[0] = Edge(0xD5, 0xB8);  // ╒ ╕
  rows[1] = Rule(22, 41);
  rows[2] = CentredRow(LetterSpaced(kProgramName) + "   version " + kProgramVersion, 22, 59);
  rows[3] = Rule(18, 42);
  // The free row under the title: where every key is found.
  rows[4] = CentredRow("F1 (or Alt-K) shows the keys; PgDn there, the keys Fennick adds");
  rows[5] = CentredRow("an FM music tracker, written by the Fennick developers");
  rows[6] = CentredRow("file requester and directory code by the same hands");
  rows[8] = CentredRow("released December 2026");
  // The free row under the date: where the sound goes.
  if (!t.shell.OutputLine.empty()) rows[9] = CentredRow(t.shell.OutputLine.substr(0, 76));
  rows[10] = FramedRow("Thanks to: everyone who typed in a song and told us what broke,", 8);
  rows[11] = FramedRow("           the two operators of every voice for their patience,", 8);
  rows[12] = FramedRow("           and all who still write music one row at a time.", 8);
  if (kept) {
    // The two free rows between the thanks and the greetings.
    const std::string what = " from " + kept->when + " is kept.";
    // FitMessage is handed CP437 pieces, and its result is turned back into UTF-8 for CentredRow,
    // which would otherwise convert it a second time. At the full 76 columns one blank remains at
    // each side of the frame.
    const std::string line =
        widgets::FitMessage("Unsaved work of ", platform::Utf8ToCp437(kept->name), platform::Utf8ToCp437(what), kColumns - 4);
    rows[13] = CentredRow(platform::Cp437ToUtf8(line));
    rows[14] = CentredRow("Start  fennick --recover  to open it.");
  }
  rows[15] = CentredRow("Greetings fly out to");
  rows[17] = CentredRow("every tracker musician who counts in hexadecimal,");
  rows[18] = CentredRow("everyone who ever tuned an envelope by ear,");
  rows[19] = CentredRow("the keepers of old sound cards and their manuals,");
  rows[20] = CentredRow("all who share their instruments and songs,");
  rows[21] = CentredRow("and you, for reading this far.  Press any key!");
  if (t.editor.KeyLayout == editor::NoteLayout::Qwerty) {
    rows[22] = CentredRow("Note keys in their US places (--keys qwerty): z is C-1, q is C-2");
  }
  rows[23] = Edge(0xD4, 0xBE);  // ╘ ╛
  return rows;
}

}  // namespace

void TitleScreen(Tracker& t, const KeptWork* kept) {
  auto& con = t.Con();
  con.ConsoleClear();
  con.SetTextColour(15);
  con.SetTextBackground(1);
  // Each row is exactly 80 characters: writing it moves the cursor to the next row.
  for (const std::string& row : TitleRows(t, kept)) con.ConsoleWrite(row);
  // The key only dismisses the screen; it is taken here and not passed on as a command.
  t.Keys().ReadKey();
}

void FrameRateDialog(Tracker& t) {
  auto& con = t.Con();
  con.ConsoleGoto(1, 4);
  con.ConsoleWrite("Current Framerate: " + std::to_string(t.song.FrameRate) + " Enter new one: ");
  // A rate from a file may exceed what the byte field holds; the field then starts at its
  // maximum, and Esc keeps the song's own rate.
  uint8_t rate = static_cast<uint8_t>(std::min<uint16_t>(t.song.FrameRate, 255));
  // Noted before the input moves the cursor, so that a rate altered by the lower limit can be
  // written over the typed one.
  const platform::ConsolePosition field = con.ConsoleWhere();
  const bool entered = widgets::NumberInput(t.machine, rate, 100);
  // The timer cannot run slower than 19 frames a second: the song keeps the rate it plays at.
  t.song.FrameRate = song::UsableFrameRate(entered ? rate : t.song.FrameRate);
  if (t.song.FrameRate != rate && t.song.FrameRate <= 255) {
    con.ConsoleGoto(field.column, field.row);
    con.ConsoleWrite(static_cast<long>(t.song.FrameRate), 3);
  }
  con.ConsoleGoto(1, 4);
  // Blanks the whole prompt: even with a five-digit rate the text before the field takes only 40
  // columns.
  con.ConsoleWrite(std::string(69, ' '));
  // Restarted after Esc as well, and with the stored rate, so timer and song agree.
  replay::StartFrameTimer(t, t.song.FrameRate);
  editor::PlaceEditCursor(t);
}

void QuickHelp(Tracker& t) {
  auto& con = t.Con();
  // PgDn: the keys Fennick adds; PgUp there comes back. Any other key closes (and is taken).
  for (;;) {
    // Colours and position are set on each pass, because coming back from the added keys draws
    // this page again from the top.
    con.SetTextColour(7);
    con.SetTextBackground(0);
    con.ConsoleGoto(1, 1);
    for (std::string_view line : kQuickHelpLines) {
      con.ConsoleWrite(platform::Utf8ToCp437(line));
      con.ConsoleNewLine();
    }
    if (t.Keys().ReadKey() != platform::KeyEvent::Extended(platform::key::kPgDn)) break;
    if (ShowAddedKeys(t) != platform::KeyEvent::Extended(platform::key::kPgUp)) break;
  }
  // The help covered the screen, so the main screen comes first, then the pattern at its current
  // row, and the cursor last, since drawing moves it.
  DrawMainScreen(t);
  editor::RedrawPatternView(t, t.editor.CursorRow);
  editor::PlaceEditCursor(t);
}

}  // namespace fennick::shell
