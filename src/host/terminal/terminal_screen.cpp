// Drawing the text screen with ncursesw.
#include "host/terminal/terminal_screen.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/terminal/palette.h"
#include "platform/cp437.h"

// term.h defines macros named after capabilities (columns, lines, ...); none is used here.
#undef columns
#undef lines

namespace fennick::host {
namespace {

using platform::Cell;
using platform::VideoMemory;

constexpr int kFramedColumns = VideoMemory::kColumns + 2;
constexpr int kFramedRows = VideoMemory::kRows + 2;
constexpr int kMinimumRows = VideoMemory::kRows - 1;  // the last row may be cut off
// Pairs 1..128 are foreground 0..15 on background 0..7; 129..144 the border colours.
constexpr int kBorderPairBase = 129;

SCREEN* Screen(void* s) { return static_cast<SCREEN*>(s); }

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A terminfo string without its padding marks ("$<5>"), or "" when the terminal has none.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Edit mode's cursor: a light blue (the border's blue, lightened to show on a dark background)
// blinking block.
constexpr const char* kEditCursorColour = "#5555ff";
constexpr int kEditCursorShape = 1;

// A parameterised terminfo string filled in, without padding marks; "" when either is missing.
std::string WithParameter(const std::string& capability, const char* text) {
  if (capability.empty()) return {};
  const char* value = tiparm(capability.c_str(), text);
  return value ? value : std::string();
}
std::string WithParameter(const std::string& capability, int number) {
  if (capability.empty()) return {};
  const char* value = tiparm(capability.c_str(), number);
  return value ? value : std::string();
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::FILE* out, std::FILE* in,
                                                     const char* termName, std::string& error) {
  // The screen's characters go out as UTF-8, whatever character set the locale names (a bare
  // "C" locale is common in terminals that are UTF-8 all the same).
  std::setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");

  const char* type = termName ? termName : std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "TERM is not set";
    return nullptr;
  }
  SCREEN* screen = newterm(type, out, in);
  if (screen == nullptr) {
    error = std::string("cannot use the terminal type \"") + type + "\"";
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> self(new TerminalScreen());
  self->screen_ = screen;
  self->out_ = out;
  set_term(screen);
  // Curses must not stop in the middle of an update to look for keys it will never read.
  typeahead(-1);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // No scrolling by insert/delete line: with the highlighted cursor row in the middle of the
  // pattern view it saves no bytes over redrawing the changed cells, and costs time.
  idlok(stdscr, FALSE);

  if (has_colors() && start_color() == OK) {
    if (COLORS >= 256 && COLOR_PAIRS > kBorderPairBase + 16) {
      self->colourMode_ = ColourMode::Xterm256;
    } else if (COLORS >= 16 && COLOR_PAIRS > kBorderPairBase + 16) {
      self->colourMode_ = ColourMode::Ansi16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      // Sixty-four pairs: pair 0 (grey on black) is the terminal's default pair, so the numbers
      // are laid out to make foreground 7 on background 0 land on it.
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      self->colourMode_ = ColourMode::Ansi8;
    }
  }

  // XT: the extended capability of xterm-like entries, OSC titles among them; tsl: a status line
  // reached through an OSC string. The multiplexers' entries have neither.
  std::string_view name(type);
  self->windowTitle_ = tigetflag("XT") > 0 || Capability("tsl").rfind("\x1b]", 0) == 0 ||
                       name.substr(0, 6) == "screen" || name.substr(0, 4) == "tmux";
  const std::string colourOn = WithParameter(Capability("Cs"), kEditCursorColour);
  const std::string shapeOn = WithParameter(Capability("Ss"), kEditCursorShape);
  if (!colourOn.empty() || !shapeOn.empty()) {
    self->editCursor_ = EditCursor::ColourAndShape;
    self->editCursorOn_ = colourOn + shapeOn;
    self->editCursorOff_ = (colourOn.empty() ? "" : Capability("Cr")) +
                           (shapeOn.empty() ? "" : Capability("Se"));
  } else if (!Capability("cvvis").empty()) {
    self->editCursor_ = EditCursor::VeryVisible;
  }
  self->leave_ = Capability("rmcup") + Capability("sgr0") + Capability("op") +
                 self->editCursorOff_ + Capability("cnorm") + "\r\n";
  // The size comes from the terminal itself, not from LINES and COLUMNS left behind by a shell.
  int rows = LINES, columns = COLS;
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  self->Resize(rows, columns);
  return self;
}

TerminalScreen::~TerminalScreen() {
  if (screen_ == nullptr) return;
  set_term(Screen(screen_));
  if (!isendwin()) {
    ShowEditCursor(false);
    endwin();
  }
  delscreen(Screen(screen_));
}

void TerminalScreen::Suspend() {
  set_term(Screen(screen_));
  if (!isendwin()) {
    ShowEditCursor(false);
    endwin();
  }
}

void TerminalScreen::Resume() {
  set_term(Screen(screen_));
  cursorState_ = -1;
  editCursorShown_ = -1;
  Invalidate();
  // A refresh after endwin puts curses' terminal modes and the alternate screen back.
  refresh();
}

void TerminalScreen::Invalidate() {
  cellsValid_ = false;
  chromeDirty_ = true;
  shownBorder_ = -1;
  clearok(curscr, TRUE);
}

void TerminalScreen::Resize(int rows, int columns) {
  set_term(Screen(screen_));
  if (rows != LINES || columns != COLS) resize_term(rows, columns);
  rows_ = rows;
  columns_ = columns;
  ChooseLayout();
  Invalidate();
}

void TerminalScreen::ChooseLayout() {
  if (columns_ >= kFramedColumns && rows_ >= kFramedRows) {
    layout_ = Layout::Framed;
    originRow_ = 1;
    originColumn_ = 1;
    visibleRows_ = VideoMemory::kRows;
  } else if (columns_ >= VideoMemory::kColumns && rows_ >= kMinimumRows) {
    layout_ = Layout::Plain;
    originRow_ = 0;
    originColumn_ = 0;
    visibleRows_ = std::min(rows_, VideoMemory::kRows);
  } else {
    layout_ = Layout::TooSmall;
    visibleRows_ = 0;
  }
}

short TerminalScreen::PairFor(int foreground, int background) {
  short pair;
  int fg, bg;
  if (colourMode_ == ColourMode::Ansi8) {
    pair = static_cast<short>(background * 8 + (7 - (foreground & 7)));
    fg = VgaToAnsi(foreground & 7);
    bg = VgaToAnsi(background & 7);
  } else {
    pair = static_cast<short>(1 + foreground * 8 + background);
    if (colourMode_ == ColourMode::Xterm256) {
      fg = kVgaToXterm256[foreground];
      bg = kVgaToXterm256[background];
    } else {
      fg = VgaToAnsi(foreground);
      bg = VgaToAnsi(background);
    }
  }
  if (pair != 0 && !pairReady_[pair]) {
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    pairReady_[pair] = true;
  }
  return pair;
}

TerminalScreen::Style TerminalScreen::CellStyle(uint8_t attribute) {
  // Bit 7 (blink on the VGA) is not shown.
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  switch (colourMode_) {
    case ColourMode::Xterm256:
    case ColourMode::Ansi16:
      return {A_NORMAL, PairFor(foreground, background)};
    case ColourMode::Ansi8:
      return {foreground >= 8 ? static_cast<unsigned>(A_BOLD) : static_cast<unsigned>(A_NORMAL),
              PairFor(foreground, background)};
    case ColourMode::Mono:
      break;
  }
  unsigned attrs = A_NORMAL;
  if (foreground >= 8) attrs |= A_BOLD;
  if (background != 0) attrs |= A_REVERSE;
  return {attrs, 0};
}

TerminalScreen::Style TerminalScreen::BorderStyle(uint8_t colour) {
  colour &= 0x0F;
  switch (colourMode_) {
    case ColourMode::Xterm256:
    case ColourMode::Ansi16: {
      short pair = static_cast<short>(kBorderPairBase + colour);
      if (!pairReady_[pair]) {
        int c = colourMode_ == ColourMode::Xterm256 ? kVgaToXterm256[colour] : VgaToAnsi(colour);
        init_pair(pair, static_cast<short>(c), static_cast<short>(c));
        pairReady_[pair] = true;
      }
      return {A_NORMAL, pair};
    }
    case ColourMode::Ansi8:
      return {A_NORMAL, PairFor(7, colour & 7)};
    case ColourMode::Mono:
      break;
  }
  return {colour != 0 ? static_cast<unsigned>(A_REVERSE) : static_cast<unsigned>(A_NORMAL), 0};
}

void TerminalScreen::DrawCell(int row, int column, Cell cell) {
  Style style = CellStyle(cell.attribute);
  wchar_t text[2] = {static_cast<wchar_t>(platform::Cp437ToUnicode(cell.character)), 0};
  cchar_t cc;
  setcchar(&cc, text, static_cast<attr_t>(style.attributes), style.pair, nullptr);
  mvwadd_wch(stdscr, originRow_ + row, originColumn_ + column, &cc);
}

void TerminalScreen::DrawLayoutChrome() {
  chromeDirty_ = false;
  wattrset(stdscr, A_NORMAL);
  wbkgdset(stdscr, ' ');
  werase(stdscr);
  if (layout_ == Layout::TooSmall) {
    // One line, in the longest wording that fits.
    std::string size = std::to_string(columns_) + " x " + std::to_string(rows_);
    std::string message = "Fennick needs a terminal of at least 80 x 24 (this one is " + size + ")";
    if (static_cast<int>(message.size()) > columns_) message = "Fennick needs 80 x 24 (this is " + size + ")";
    if (static_cast<int>(message.size()) > columns_) message = "Needs 80 x 24";
    mvwaddnstr(stdscr, 0, 0, message.c_str(), std::min(columns_, static_cast<int>(message.size())));
  }
}

bool TerminalScreen::Present(const VideoMemory& video, platform::ScreenCursor cursor,
                             uint8_t borderColour) {
  set_term(Screen(screen_));
  bool changed = false;
  if (chromeDirty_) {
    DrawLayoutChrome();
    changed = true;
  }
  if (layout_ == Layout::TooSmall) {
    if (cursorState_ != 0) {
      curs_set(0);
      cursorState_ = 0;
    }
    if (changed) {
      leaveok(stdscr, TRUE);
      wnoutrefresh(stdscr);
      doupdate();
    }
    return changed;
  }

  if (layout_ == Layout::Framed && shownBorder_ != borderColour) {
    Style style = BorderStyle(borderColour);
    cchar_t blank;
    wchar_t text[2] = {L' ', 0};
    setcchar(&blank, text, static_cast<attr_t>(style.attributes), style.pair, nullptr);
    for (int c = 0; c < kFramedColumns; ++c) {
      mvwadd_wch(stdscr, 0, c, &blank);
      mvwadd_wch(stdscr, kFramedRows - 1, c, &blank);
    }
    for (int r = 1; r < kFramedRows - 1; ++r) {
      mvwadd_wch(stdscr, r, 0, &blank);
      mvwadd_wch(stdscr, r, kFramedColumns - 1, &blank);
    }
    shownBorder_ = borderColour;
    changed = true;
  }

  const auto& cells = video.Cells();
  // Most Presents (every frame of playback, every wake-up while waiting) change few cells or
  // none: one comparison of the whole screen settles the common case.
  bool cellsChanged =
      !cellsValid_ || std::memcmp(shown_.data(), cells.data(), sizeof(platform::Cell) * cells.size()) != 0;
  for (int r = 0; cellsChanged && r < visibleRows_; ++r) {
    for (int c = 0; c < VideoMemory::kColumns; ++c) {
      size_t i = static_cast<size_t>(r * VideoMemory::kColumns + c);
      if (cellsValid_ && shown_[i] == cells[i]) continue;
      DrawCell(r, c, cells[i]);
      shown_[i] = cells[i];
      changed = true;
    }
  }
  cellsValid_ = true;

  const bool editMode = borderColour != 0;
  const bool editCursorChanges =
      editCursor_ == EditCursor::ColourAndShape && editCursorShown_ != (editMode ? 1 : 0);
  if (editCursorChanges) changed = true;

  bool visible = cursor.Visible() && cursor.row < visibleRows_ && cursor.column >= 0 &&
                 cursor.column < VideoMemory::kColumns;
  // curs_set(2) is cvvis, curs_set(1) cnorm.
  const int shownState = editMode && editCursor_ == EditCursor::VeryVisible ? 2 : 1;
  int wantState = visible ? shownState : 0;
  if (visible && (cursor.row != cursorRow_ || cursor.column != cursorColumn_)) changed = true;
  if (wantState != cursorState_) changed = true;
  if (!changed) return false;

  if (!visible && cursorState_ != 0) {
    curs_set(0);  // hidden before the update, so it never shows where drawing left it
    cursorState_ = 0;
  }
  if (visible) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, originRow_ + cursor.row, originColumn_ + cursor.column);
    cursorRow_ = cursor.row;
    cursorColumn_ = cursor.column;
  } else {
    leaveok(stdscr, TRUE);
    cursorRow_ = cursorColumn_ = -1;
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (editCursorChanges) ShowEditCursor(editMode);
  if (visible && cursorState_ != shownState) {
    curs_set(shownState);
    cursorState_ = shownState;
  }
  return true;
}

void TerminalScreen::ShowEditCursor(bool on) {
  if (editCursor_ != EditCursor::ColourAndShape) return;
  // The terminal's own cursor is only put back when edit mode's has been sent.
  if (!on && editCursorShown_ != 1) {
    editCursorShown_ = 0;
    return;
  }
  const std::string& bytes = on ? editCursorOn_ : editCursorOff_;
  // Straight to the terminal: curses' own output has been flushed by the update before.
  if (!bytes.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
    std::fflush(out_);
  }
  editCursorShown_ = on ? 1 : 0;
}

void TerminalScreen::Bell() {
  set_term(Screen(screen_));
  beep();
}

}  // namespace fennick::host
