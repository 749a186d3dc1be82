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
#include <vector>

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
// The colour pairs a terminal must have for the full colour sets (as curses counts them): one
// for each foreground on each background and one for each border colour.
constexpr int kBorderPairBase = 129;

SCREEN* Screen(void* s) { return static_cast<SCREEN*>(s); }

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Edit mode's cursor: a light blue (the border's blue, lightened to show on a dark background)
// blinking block.
constexpr const char* kEditCursorColour = "#5555ff";
constexpr int kEditCursorShape = 1;

// A parameterised terminfo string filled in; "" when the terminal has none.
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
  self->writer_.Load();
  // Curses must not stop in the middle of an update to look for keys it will never read.
  typeahead(-1);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Curses only clears: the cells, and the scrolling of moved lines, are the writer's.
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
  self->windowTitle_ = tigetflag("XT") > 0 || TerminfoString("tsl").rfind("\x1b]", 0) == 0 ||
                       name.substr(0, 6) == "screen" || name.substr(0, 4) == "tmux";
  const std::string colourOn = WithParameter(TerminfoString("Cs"), kEditCursorColour);
  const std::string shapeOn = WithParameter(TerminfoString("Ss"), kEditCursorShape);
  if (!colourOn.empty() || !shapeOn.empty()) {
    self->editCursor_ = EditCursor::ColourAndShape;
    self->editCursorOn_ = colourOn + shapeOn;
    self->editCursorOff_ = (colourOn.empty() ? "" : TerminfoString("Cr")) +
                           (shapeOn.empty() ? "" : TerminfoString("Se"));
  } else if (!TerminfoString("cvvis").empty()) {
    self->editCursor_ = EditCursor::VeryVisible;
  }
  self->leave_ = TerminfoString("rmcup") + TerminfoString("sgr0") + TerminfoString("op") +
                 self->editCursorOff_ + TerminfoString("cnorm") + "\r\n";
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
    HandBack();
    ShowEditCursor(false);
    endwin();
  }
  delscreen(Screen(screen_));
}

void TerminalScreen::Suspend() {
  set_term(Screen(screen_));
  if (!isendwin()) {
    HandBack();
    ShowEditCursor(false);
    endwin();
  }
  writer_.Forget();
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
  extraValid_ = false;
  chromeDirty_ = true;
  shownBorder_ = -1;
  clearok(curscr, TRUE);
}

void TerminalScreen::Resize(int rows, int columns) {
  set_term(Screen(screen_));
  if (rows != LINES || columns != COLS) resize_term(rows, columns);
  rows_ = rows;
  columns_ = columns;
  writer_.SetSize(rows, columns);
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

Ink TerminalScreen::CellInk(uint8_t attribute) const {
  // Bit 7 (blink on the VGA) is not shown.
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  switch (colourMode_) {
    case ColourMode::Xterm256:
      return {kVgaToXterm256[foreground], kVgaToXterm256[background], false, false};
    case ColourMode::Ansi16:
      return {VgaToAnsi(foreground), VgaToAnsi(background), false, false};
    case ColourMode::Ansi8:
      return {VgaToAnsi(foreground & 7), VgaToAnsi(background), foreground >= 8, false};
    case ColourMode::Mono:
      break;
  }
  return {-1, -1, foreground >= 8, background != 0};
}

Ink TerminalScreen::BorderInk(uint8_t colour) const {
  colour &= 0x0F;
  switch (colourMode_) {
    case ColourMode::Xterm256:
      return {kVgaToXterm256[colour], kVgaToXterm256[colour], false, false};
    case ColourMode::Ansi16:
      return {VgaToAnsi(colour), VgaToAnsi(colour), false, false};
    case ColourMode::Ansi8:
      return {VgaToAnsi(7), VgaToAnsi(colour & 7), false, false};
    case ColourMode::Mono:
      break;
  }
  return {-1, -1, false, colour != 0};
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
    leaveok(stdscr, TRUE);
  } else {
    // The cells are the writer's: curses clears, and leaves the cursor where the writer knows it.
    leaveok(stdscr, FALSE);
    wmove(stdscr, 0, 0);
  }
  wnoutrefresh(stdscr);
  doupdate();
  writer_.Cleared();
}

void TerminalScreen::Send(const std::string& bytes) {
  if (bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

void TerminalScreen::HandBack() {
  std::string bytes;
  writer_.HandBack(bytes);
  Send(bytes);
}

void TerminalScreen::ShowEditCursor(bool on) {
  if (editCursor_ != EditCursor::ColourAndShape) return;
  if (!on && editCursorShown_ != 1) {
    editCursorShown_ = 0;
    return;
  }
  Send(on ? editCursorOn_ : editCursorOff_);
  editCursorShown_ = on ? 1 : 0;
}

void TerminalScreen::PaintFrameCell(std::string& out, int row, int column) {
  writer_.Put(out, row, column, BorderInk(static_cast<uint8_t>(shownBorder_)), U' ');
}

bool TerminalScreen::ScrollMovedBands(std::string& out, const VideoMemory& video) {
  constexpr int kColumns = VideoMemory::kColumns;
  const auto& cells = video.Cells();
  auto row = [](const auto& screen, int r) { return screen.data() + static_cast<size_t>(r * kColumns); };
  auto same = [&](int newRow, int shownRow) {
    return std::memcmp(row(cells, newRow), row(shown_, shownRow), sizeof(Cell) * kColumns) == 0;
  };
  bool scrolled = false;
  for (const bool up : {true, false}) {
    for (int r = 0; r < visibleRows_ - 1;) {
      // Rows r..end-1 now hold what the row below (up) or above each held; `end` comes in.
      int end = r;
      while (end < visibleRows_ - 1 && !same(up ? end : end + 1, up ? end : end + 1) &&
             same(up ? end : end + 1, up ? end + 1 : end)) {
        ++end;
      }
      if (end == r) {
        ++r;
        continue;
      }
      const int top = r, bottom = end;
      r = end + 1;
      if (!writer_.Scroll(out, originRow_ + top, originRow_ + bottom, up)) continue;
      scrolled = true;
      const auto first = shown_.begin() + top * kColumns, last = shown_.begin() + (bottom + 1) * kColumns;
      if (up) {
        std::copy(first + kColumns, last, first);
        rowErased_[static_cast<size_t>(bottom)] = true;
      } else {
        std::copy_backward(first, last - kColumns, last);
        rowErased_[static_cast<size_t>(top)] = true;
      }
      // The frame's sides of the line that came in.
      if (layout_ == Layout::Framed) {
        const int erased = originRow_ + (up ? bottom : top);
        PaintFrameCell(out, erased, 0);
        PaintFrameCell(out, erased, kFramedColumns - 1);
      }
    }
  }
  return scrolled;
}

void TerminalScreen::PaintChanges(std::string& out, const VideoMemory& video) {
  constexpr int kColumns = VideoMemory::kColumns;
  // Unchanged cells this many or fewer between two of a group may be written again instead of
  // moved over, when that is cheaper.
  constexpr int kMostRewritten = 4;
  const auto& cells = video.Cells();
  // The cells to draw, grouped by the ink they need and each group drawn in one go: a colour is
  // sent once for all its cells, not at every change of colour along a line.
  struct Group {
    Ink ink;
    std::vector<int> cells;  // indexes into the screen, in reading order
  };
  std::vector<Group> groups;
  for (int r = 0; r < visibleRows_; ++r) {
    const bool all = !cellsValid_ || rowErased_[static_cast<size_t>(r)];
    for (int c = 0; c < kColumns; ++c) {
      const int i = r * kColumns + c;
      if (!all && shown_[static_cast<size_t>(i)] == cells[static_cast<size_t>(i)]) continue;
      const Ink ink = CellInk(cells[static_cast<size_t>(i)].attribute);
      auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.ink == ink; });
      if (group == groups.end()) group = groups.insert(groups.end(), Group{ink, {}});
      group->cells.push_back(i);
    }
  }
  auto put = [&](int i, const Cell& cell) {
    writer_.Put(out, originRow_ + i / kColumns, originColumn_ + i % kColumns, CellInk(cell.attribute),
                platform::Cp437ToUnicode(cell.character));
  };
  for (const Group& group : groups) {
    int last = -1;  // the last cell written of this group
    for (const int i : group.cells) {
      const int gap = i - last - 1;
      if (last >= 0 && last / kColumns == i / kColumns && gap > 0 && gap <= kMostRewritten &&
          writer_.At(originRow_ + i / kColumns, originColumn_ + (last + 1) % kColumns)) {
        // The cells between, as the terminal shows them, written again in the ink in force.
        std::string again;
        bool cheap = true;
        for (int k = last + 1; k < i && cheap; ++k) {
          const Cell cell = shown_[static_cast<size_t>(k)];
          cheap = writer_.Suits(CellInk(cell.attribute));
          platform::AppendUtf8(again, platform::Cp437ToUnicode(cell.character));
        }
        if (cheap && again.size() <= writer_.MoveCost(originRow_ + i / kColumns, originColumn_ + i % kColumns)) {
          for (int k = last + 1; k < i; ++k) put(k, shown_[static_cast<size_t>(k)]);
        }
      }
      put(i, cells[static_cast<size_t>(i)]);
      shown_[static_cast<size_t>(i)] = cells[static_cast<size_t>(i)];
      last = i;
    }
  }
  rowErased_.fill(false);
}

bool TerminalScreen::Present(const VideoMemory& video, platform::ScreenCursor cursor,
                             uint8_t borderColour) {
  set_term(Screen(screen_));
  bool changed = false;
  if (chromeDirty_) {
    HandBack();
    DrawLayoutChrome();
    changed = true;
  }
  if (layout_ == Layout::TooSmall) {
    if (cursorState_ != 0) {
      curs_set(0);
      cursorState_ = 0;
    }
    return changed;
  }

  const auto& cells = video.Cells();
  // Most Presents (every frame of playback, every wake-up while waiting) change few cells or
  // none: one comparison of the whole screen settles the common case.
  const bool cellsChanged =
      !cellsValid_ || std::memcmp(shown_.data(), cells.data(), sizeof(platform::Cell) * cells.size()) != 0;
  const bool borderChanged = layout_ == Layout::Framed && shownBorder_ != borderColour;
  const bool visible = cursor.Visible() && cursor.row < visibleRows_ && cursor.column >= 0 &&
                       cursor.column < VideoMemory::kColumns;
  const bool editMode = borderColour != 0;
  const bool editCursorChanges =
      editCursor_ == EditCursor::ColourAndShape && editCursorShown_ != (editMode ? 1 : 0);
  if (editCursorChanges) changed = true;
  // curs_set(2) is cvvis, curs_set(1) cnorm.
  const int shownState = editMode && editCursor_ == EditCursor::VeryVisible ? 2 : 1;
  const int wantState = visible ? shownState : 0;
  if (!cellsChanged && !borderChanged && wantState == cursorState_ &&
      (!visible || (cursor.row == cursorRow_ && cursor.column == cursorColumn_)) && !changed) {
    return false;
  }
  if (!visible && cursorState_ != 0) {
    curs_set(0);  // hidden before the drawing, so it never shows where drawing goes
    cursorState_ = 0;
  }

  std::string out;
  if (borderChanged) {
    shownBorder_ = borderColour;
    for (int c = 0; c < kFramedColumns; ++c) PaintFrameCell(out, 0, c);
    for (int r = 1; r < kFramedRows - 1; ++r) {
      PaintFrameCell(out, r, 0);
      PaintFrameCell(out, r, kFramedColumns - 1);
    }
    for (int c = 0; c < kFramedColumns; ++c) PaintFrameCell(out, kFramedRows - 1, c);
  }
  if (cellsChanged) {
    // Where bands of lines moved (the pattern view's step), both ways from the same start, the
    // shorter sent: scrolling them pays when many of their cells changed (a full pattern),
    // drawing the changed cells when few did.
    const CellWriter writer = writer_;
    const auto shown = shown_;
    std::string scrolled = out;
    // A scroll moves whole terminal lines: not while a panel stands beside the screen.
    const bool besideShown = extraValid_ && shownExtra_.beside.columns > 0;
    if (cellsValid_ && !besideShown && ScrollMovedBands(scrolled, video)) {
      PaintChanges(scrolled, video);
      const CellWriter scrolledWriter = writer_;
      const auto scrolledShown = shown_;
      writer_ = writer;
      shown_ = shown;
      PaintChanges(out, video);
      if (scrolled.size() < out.size()) {
        out = std::move(scrolled);
        writer_ = scrolledWriter;
        shown_ = scrolledShown;
      }
    } else {
      PaintChanges(out, video);
    }
    cellsValid_ = true;
  }
  if (visible) {
    writer_.MoveTo(out, originRow_ + cursor.row, originColumn_ + cursor.column);
    cursorRow_ = cursor.row;
    cursorColumn_ = cursor.column;
  } else {
    cursorRow_ = cursorColumn_ = -1;
  }
  Send(out);
  if (editCursorChanges) ShowEditCursor(editMode);
  if (visible && cursorState_ != shownState) {
    curs_set(shownState);
    cursorState_ = shownState;
  }
  return true;
}

platform::RoomSize TerminalScreen::Room() const {
  if (layout_ != Layout::Framed) return {};
  platform::RoomSize room;
  room.besideColumns = std::max(0, columns_ - (kFramedColumns + 1));
  room.besideRows = rows_;
  room.belowColumns = kFramedColumns;
  room.belowRows = std::max(0, rows_ - (kFramedRows + 1));
  return room;
}

void TerminalScreen::PresentExtra(const platform::ExtraRoom& room) {
  set_term(Screen(screen_));
  if (layout_ != Layout::Framed) return;
  std::string out;
  // One panel at (top, left): its cells that changed, and blanks where a larger one stood.
  auto paint = [&](const platform::TextPanel& panel, const platform::TextPanel& shown, int top, int left) {
    const bool same = extraValid_ && panel.columns == shown.columns && panel.rows == shown.rows;
    if (extraValid_ && !same) {
      for (int r = 0; r < shown.rows && top + r < rows_; ++r) {
        for (int c = 0; c < shown.columns && left + c < columns_; ++c) writer_.Put(out, top + r, left + c, Ink{}, U' ');
      }
    }
    for (int r = 0; r < panel.rows && top + r < rows_; ++r) {
      for (int c = 0; c < panel.columns && left + c < columns_; ++c) {
        const platform::Cell cell = panel.At(r, c);
        if (same && shown.At(r, c) == cell) continue;
        writer_.Put(out, top + r, left + c, CellInk(cell.attribute), platform::Cp437ToUnicode(cell.character));
      }
    }
  };
  paint(room.beside, shownExtra_.beside, 0, kFramedColumns + 1);
  paint(room.below, shownExtra_.below, kFramedRows + 1, 0);
  shownExtra_ = room;
  extraValid_ = true;
  if (out.empty()) return;
  if (cursorRow_ >= 0) writer_.MoveTo(out, originRow_ + cursorRow_, originColumn_ + cursorColumn_);
  Send(out);
}

void TerminalScreen::Bell() {
  set_term(Screen(screen_));
  beep();
}

}  // namespace fennick::host
