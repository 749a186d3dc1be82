// Cells to a terminal in few bytes.
#include "host/terminal/cell_writer.h"

#include <curses.h>
#include <term.h>

#include <cstring>

#include "platform/cp437.h"

// term.h defines macros named after capabilities; none is used here.
#undef columns
#undef lines

namespace fennick::host {
namespace {

std::string With(const std::string& capability, int a) {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), a);
  return text ? text : "";
}

std::string With(const std::string& capability, int a, int b) {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), a, b);
  return text ? text : "";
}


}  // namespace

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

void CellWriter::Load() {
  cup_ = TerminfoString("cup");
  cuf_ = TerminfoString("cuf");
  cuf1_ = TerminfoString("cuf1");
  hpa_ = TerminfoString("hpa");
  csr_ = TerminfoString("csr");
  ind_ = TerminfoString("ind");
  ri_ = TerminfoString("ri");
  sgr0_ = TerminfoString("sgr0");
  bold_ = TerminfoString("bold");
  reverse_ = TerminfoString("rev");
  setaf_ = TerminfoString("setaf");
  setab_ = TerminfoString("setab");
  autoMargin_ = tigetflag("am") > 0;
  eatsNewline_ = tigetflag("xenl") > 0;
  auto colours = std::make_shared<ColourStrings>();
  for (int c = 0; c < 256; ++c) {
    colours->foreground[static_cast<size_t>(c)] = With(setaf_, c);
    colours->background[static_cast<size_t>(c)] = With(setab_, c);
  }
  colours_ = std::move(colours);
  Forget();
}

void CellWriter::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  Forget();
}

void CellWriter::Forget() {
  pen_.known = false;
  row_ = column_ = -1;
}

void CellWriter::Cleared() {
  // Curses clears with its attributes off; the colours in force are the terminal's own then,
  // but what else it sent is not known here.
  pen_.known = false;
  row_ = column_ = 0;
  moved_ = false;
}

void CellWriter::HandBack(std::string& out) {
  if (!pen_.known || pen_.ink != Ink{}) Reset(out);
  if (moved_) {
    MoveTo(out, 0, 0);
    moved_ = false;
  }
}

void CellWriter::Reset(std::string& out) {
  out += sgr0_;
  pen_.known = true;
  pen_.ink = Ink{};
}

void CellWriter::SetInk(std::string& out, const Ink& ink) {
  if (pen_.known && pen_.ink == ink) return;
  // Bold and reverse are switched off only by switching everything off.
  if (!pen_.known || (pen_.ink.bold && !ink.bold) || (pen_.ink.reverse && !ink.reverse) ||
      (pen_.ink.fg >= 0 && ink.fg < 0) || (pen_.ink.bg >= 0 && ink.bg < 0)) {
    Reset(out);
  }
  if (ink.bold && !pen_.ink.bold) out += bold_;
  if (ink.reverse && !pen_.ink.reverse) out += reverse_;
  if (ink.fg >= 0 && ink.fg != pen_.ink.fg) out += colours_->foreground[static_cast<size_t>(ink.fg) & 0xFF];
  if (ink.bg >= 0 && ink.bg != pen_.ink.bg) out += colours_->background[static_cast<size_t>(ink.bg) & 0xFF];
  pen_.ink = ink;
}

size_t CellWriter::MoveCost(int row, int column) const {
  if (row == row_ && column == column_) return 0;
  if (row == row_ && column_ >= 0 && column > column_) {
    const int n = column - column_;
    return n == 1 && !cuf1_.empty() ? cuf1_.size() : With(cuf_, n).size();
  }
  return With(cup_, row, column).size();
}

void CellWriter::MoveTo(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  std::string best = With(cup_, row, column);
  if (row == row_ && column_ >= 0 && column > column_) {
    const int n = column - column_;
    std::string right = n == 1 && !cuf1_.empty() ? cuf1_ : With(cuf_, n);
    if (!right.empty() && right.size() < best.size()) best = right;
  }
  if (row == row_ && !hpa_.empty()) {
    std::string across = With(hpa_, column);
    if (!across.empty() && across.size() < best.size()) best = across;
  }
  out += best;
  row_ = row;
  column_ = column;
  moved_ = true;
}

bool CellWriter::Suits(const Ink& ink) const { return pen_.known && pen_.ink == ink; }

void CellWriter::Put(std::string& out, int row, int column, const Ink& ink, char32_t character) {
  // Where the line ends a terminal without xenl would wrap at once, and in the last line scroll:
  // its last cell is left alone there.
  const bool lastColumn = column == columns_ - 1;
  if (lastColumn && row == rows_ - 1 && autoMargin_ && !eatsNewline_) return;
  MoveTo(out, row, column);
  SetInk(out, ink);
  platform::AppendUtf8(out, character);
  if (lastColumn) {
    // The cursor waits at the margin (or has wrapped): its place is not known.
    row_ = eatsNewline_ ? row : -1;
    column_ = -1;
  } else {
    ++column_;
  }
}

bool CellWriter::Scroll(std::string& out, int top, int bottom, bool up) {
  if (csr_.empty() || (up ? ind_ : ri_).empty() || top >= bottom) return false;
  // The line that comes in is erased in the colours in force: the terminal's own ones.
  if (!pen_.known || pen_.ink != Ink{}) Reset(out);
  out += With(csr_, top, bottom);
  row_ = column_ = -1;  // setting the region moves the cursor
  MoveTo(out, up ? bottom : top, 0);
  out += up ? ind_ : ri_;
  out += With(csr_, 0, rows_ - 1);
  row_ = column_ = -1;
  moved_ = true;
  return true;
}

}  // namespace fennick::host
