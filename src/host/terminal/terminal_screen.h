// The emulated 80 x 25 text screen drawn on a terminal through ncursesw: code page 437 as
// Unicode, the VGA colours on whatever colour set the terminal has, the hardware cursor, the
// border as a one-cell frame where there is room. Curses sets the terminal up, clears it and
// hands it back; the cells are written by a CellWriter, which sends only what changed: cells
// that differ from what the terminal shows, a colour only when it is not the one in force, and
// a band of lines that moved by one row (the pattern view's step) as a scroll of the terminal.
//
// Edit mode (a border colour other than black) also shows in the terminal cursor, at every size:
// its colour and shape where the terminal takes them (terminfo Cs and Ss), else the very visible
// cursor (cvvis). The cursor is put back (Cr, Se, cnorm) whenever the terminal is handed back.
//
// Output only: the screen never reads the terminal (its keys are the host's business).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/terminal/cell_writer.h"
#include "platform/extra_room.h"
#include "platform/host.h"
#include "platform/video_memory.h"

namespace fennick::host {

class TerminalScreen {
 public:
  enum class ColourMode { Mono, Ansi8, Ansi16, Xterm256 };
  enum class Layout { Framed, Plain, TooSmall };

  // Starts curses on the terminal behind `out`; `in` only completes curses' set-up (it never
  // reads from it). `termName` is the terminal type (null: $TERM). Null with a reason on failure.
  static std::unique_ptr<TerminalScreen> Open(std::FILE* out, std::FILE* in, const char* termName,
                                              std::string& error);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Draws what changed; true when anything was sent to the terminal.
  bool Present(const platform::VideoMemory& video, platform::ScreenCursor cursor,
               uint8_t borderColour);
  // The room around the frame (Framed layout only): the columns right of it (after one blank
  // column) with the terminal's rows, and the rows under it (after one blank row) as wide as it.
  platform::RoomSize Room() const;
  // The panels in that room, what changed of them; they never touch the frame or its cells.
  void PresentExtra(const platform::ExtraRoom& room);
  // The terminal has a new size: the next Present draws everything again.
  void Resize(int rows, int columns);
  // The terminal's contents are unknown (after a suspend): the next Present draws everything.
  void Invalidate();
  void Bell();
  // Hands the terminal back (normal screen, cursor, attributes) and forgets the screen; after
  // this only Resume or the destructor may be called.
  void Suspend();
  void Resume();

  // What takes the terminal out of this screen without curses: leave the alternate screen,
  // attributes and colours off, the cursor shown in its own colour and shape. For the signal
  // handlers.
  const std::string& LeaveSequence() const { return leave_; }

  ColourMode Colours() const { return colourMode_; }
  // The terminal takes xterm's window-title sequences (its terminfo entry says so, or it is a
  // terminal multiplexer, whose entries do not).
  bool HasWindowTitle() const { return windowTitle_; }
  Layout CurrentLayout() const { return layout_; }
  // How edit mode shows in the cursor: its colour and shape, the very visible cursor, or not.
  enum class EditCursor { ColourAndShape, VeryVisible, None };
  EditCursor EditCursorKind() const { return editCursor_; }

 private:
  TerminalScreen() = default;
  Ink CellInk(uint8_t attribute) const;
  Ink BorderInk(uint8_t colour) const;
  void ChooseLayout();
  void DrawLayoutChrome();
  // Bands of screen rows that hold what the row below (or above) them held: scrolled on the
  // terminal, and `shown_` moved with them. False when there was none.
  bool ScrollMovedBands(std::string& out, const platform::VideoMemory& video);
  void PaintFrameCell(std::string& out, int row, int column);
  // Every cell that differs from `shown_` (all of them after an Invalidate, and of the lines a
  // scroll erased), and `shown_` made the screen.
  void PaintChanges(std::string& out, const platform::VideoMemory& video);
  void Send(const std::string& bytes);
  // Curses is about to draw or to end: the terminal as curses believes it is.
  void HandBack();
  // Edit mode's cursor sent, or the terminal's own put back (only when edit mode's was sent).
  void ShowEditCursor(bool on);

  void* screen_ = nullptr;  // SCREEN*, kept opaque to keep curses out of this header
  std::FILE* out_ = nullptr;
  CellWriter writer_;
  ColourMode colourMode_ = ColourMode::Mono;
  Layout layout_ = Layout::Plain;
  int rows_ = 0, columns_ = 0;
  int originRow_ = 0, originColumn_ = 0;  // where screen cell (0, 0) is drawn
  int visibleRows_ = 0;
  bool chromeDirty_ = true;               // the frame or the message must be drawn
  bool cellsValid_ = false;               // `shown_` matches the terminal
  std::array<platform::Cell, platform::VideoMemory::kColumns * platform::VideoMemory::kRows> shown_{};
  std::array<bool, platform::VideoMemory::kRows> rowErased_{};  // scrolled in: every cell is drawn
  int shownBorder_ = -1;
  int cursorState_ = -1;  // curs_set value in force
  int cursorRow_ = -1, cursorColumn_ = -1;
  std::string leave_;
  bool windowTitle_ = false;
  platform::ExtraRoom shownExtra_;
  bool extraValid_ = false;  // `shownExtra_` is on the terminal
  EditCursor editCursor_ = EditCursor::None;
  std::string editCursorOn_, editCursorOff_;  // Cs + Ss, and Cr + Se
  int editCursorShown_ = -1;                  // 1 edit mode's cursor, 0 the terminal's own
};

}  // namespace fennick::host
