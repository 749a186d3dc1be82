// The bytes that put cells on a terminal, from its terminfo entry: cursor moves, colours and
// attributes, scrolling a band of lines. The writer remembers what the terminal has in force
// (the cursor's place, the colours, bold and reverse) and sends only what must change: a
// foreground or a background only when it is not the one in force, a short run of cells already
// on screen written again when that is cheaper than moving over it. Every cell gets exactly its
// own colours, so the terminal holds the same cells whatever order they were drawn in.
//
// Output only, to a string the caller sends; curses is left to set the terminal up and to hand
// it back, and Forget says when it has drawn. A copy of a writer goes on from the same state.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace fennick::host {

// A string capability of the terminal curses has set up, without its padding marks ("$<5>"), or
// "" when the terminal has none.
std::string TerminfoString(const char* name);

// What a cell needs of the terminal: colour numbers (-1 the terminal's own), bold, reverse.
struct Ink {
  int fg = -1, bg = -1;
  bool bold = false, reverse = false;
  friend bool operator==(const Ink&, const Ink&) = default;
};

class CellWriter {
 public:
  // Reads the capabilities of the terminal curses has just set up.
  void Load();
  void SetSize(int rows, int columns);

  // The terminal's state is unknown (curses drew, or the terminal was given back).
  void Forget();
  // Curses has cleared the screen and left the cursor at the top left.
  void Cleared();
  // Before curses draws again: attributes off, and the cursor back at the top left where curses
  // left it after its clear, if it has moved since.
  void HandBack(std::string& out);

  // The cell at terminal row, column: a move if the cursor is not there, the ink, the character.
  void Put(std::string& out, int row, int column, const Ink& ink, char32_t character);
  // The cursor to row, column in the fewest bytes.
  void MoveTo(std::string& out, int row, int column);
  // The cursor stands at row, column.
  bool At(int row, int column) const { return row == row_ && column == column_; }
  // `ink` is the one in force: writing a cell in it costs the character alone.
  bool Suits(const Ink& ink) const;
  // The bytes a move from the cursor's place to row, column on its line would take.
  size_t MoveCost(int row, int column) const;

  // Lines top..bottom (terminal rows) move up by one (`up`) or down by one; the line that comes
  // in is erased to the terminal's own colours. False when the terminal cannot.
  bool Scroll(std::string& out, int top, int bottom, bool up);

 private:
  struct Pen {
    bool known = false;
    Ink ink;
  };
  void SetInk(std::string& out, const Ink& ink);
  void Reset(std::string& out);
  struct ColourStrings {
    std::array<std::string, 256> foreground, background;  // setaf and setab of each colour
  };

  int rows_ = 0, columns_ = 0;
  int row_ = -1, column_ = -1;  // where the cursor is, -1 not known
  bool moved_ = false;
  Pen pen_;
  std::string cup_, cuf_, cuf1_, hpa_, csr_, ind_, ri_, sgr0_, bold_, reverse_, setaf_, setab_;
  bool autoMargin_ = false, eatsNewline_ = false;
  // Made once and shared: a writer is copied to try two ways of drawing the same change.
  std::shared_ptr<const ColourStrings> colours_;
};

}  // namespace fennick::host
