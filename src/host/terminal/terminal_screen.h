// The emulated 80 x 25 text screen drawn on a terminal through ncursesw: code page 437 as
// Unicode, the VGA colours on whatever colour set the terminal has, the hardware cursor, the
// border as a one-cell frame where there is room. Only cells that changed since the last Present
// are touched, and each Present ends in one refresh.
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
  // How edit mode shows in the cursor: its colour and shape, the very visible cursor, or not.
  enum class EditCursor { ColourAndShape, VeryVisible, None };
  EditCursor EditCursorKind() const { return editCursor_; }
  Layout CurrentLayout() const { return layout_; }

 private:
  TerminalScreen() = default;
  struct Style {
    unsigned attributes;
    short pair;
  };
  Style CellStyle(uint8_t attribute);
  Style BorderStyle(uint8_t colour);
  short PairFor(int foreground, int background);
  void ChooseLayout();
  void DrawLayoutChrome();
  void DrawCell(int row, int column, platform::Cell cell);
  void ShowEditCursor(bool on);

  void* screen_ = nullptr;  // SCREEN*, kept opaque to keep curses out of this header
  std::FILE* out_ = nullptr;
  ColourMode colourMode_ = ColourMode::Mono;
  Layout layout_ = Layout::Plain;
  int rows_ = 0, columns_ = 0;
  int originRow_ = 0, originColumn_ = 0;  // where screen cell (0, 0) is drawn
  int visibleRows_ = 0;
  bool chromeDirty_ = true;               // the frame or the message must be drawn
  bool cellsValid_ = false;               // `shown_` matches the terminal
  std::array<platform::Cell, platform::VideoMemory::kColumns * platform::VideoMemory::kRows> shown_{};
  int shownBorder_ = -1;
  int cursorState_ = -1;  // curs_set value in force
  int cursorRow_ = -1, cursorColumn_ = -1;
  std::array<bool, 256> pairReady_{};
  std::string leave_;
  bool windowTitle_ = false;
  EditCursor editCursor_ = EditCursor::None;
  std::string editCursorOn_, editCursorOff_;  // Cs + Ss, and Cr + Se
  int editCursorShown_ = -1;                  // 1 edit mode's cursor, 0 the terminal's own
};

}  // namespace fennick::host
