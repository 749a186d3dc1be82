// The screen drawn into a pseudo-terminal: what a Present sends (only changes, characters as
// UTF-8, the border, the layouts by size).
#include "host/terminal/terminal_screen.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace fennick::host {
namespace {

using platform::Cell;
using platform::VideoMemory;

// A pseudo-terminal whose output is collected by a thread, so that no write can block.
class PtyCapture {
 public:
  PtyCapture(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &size) == 0;
    if (!ok_) return;
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    reader_ = std::thread([this] {
      char buffer[8192];
      for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<size_t>(n));
      }
    });
  }
  ~PtyCapture() {
    if (!ok_) return;
    std::fclose(out_);
    std::fclose(in_);
    close(slave_);
    reader_.join();
    close(master_);
  }
  bool Ok() const { return ok_; }
  std::FILE* Out() { return out_; }
  std::FILE* In() { return in_; }
  // Everything received since the last call, once the output has gone quiet.
  std::string Take() {
    size_t before;
    do {
      before = Size();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    } while (Size() != before);
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(received_);
    return out;
  }

 private:
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
  }
  bool ok_ = false;
  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::string received_;
};

class TerminalScreenTest : public ::testing::Test {
 protected:
  void Start(int rows, int columns, const char* type = "xterm-256color") {
    pty_ = std::make_unique<PtyCapture>(rows, columns);
    ASSERT_TRUE(pty_->Ok());
    std::string error;
    screen_ = TerminalScreen::Open(pty_->Out(), pty_->In(), type, error);
    ASSERT_TRUE(screen_) << error;
  }
  void TearDown() override {
    screen_.reset();
    pty_.reset();
  }
  std::string Present(platform::ScreenCursor cursor = {25, 0}, uint8_t border = 0) {
    screen_->Present(video_, cursor, border);
    return pty_->Take();
  }

  std::unique_ptr<PtyCapture> pty_;
  std::unique_ptr<TerminalScreen> screen_;
  VideoMemory video_;
};

TEST_F(TerminalScreenTest, SendsOnlyWhatChanged) {
  Start(30, 100);
  EXPECT_EQ(screen_->Colours(), TerminalScreen::ColourMode::Xterm256);
  EXPECT_EQ(screen_->CurrentLayout(), TerminalScreen::Layout::Framed);
  video_.Put(3, 0, Cell{'A', 0x0F});
  std::string first = Present();
  EXPECT_NE(first.find('A'), std::string::npos);

  EXPECT_EQ(Present(), "") << "an unchanged screen sends nothing";
  EXPECT_FALSE(screen_->Present(video_, {25, 0}, 0));

  // One box-drawing character: it goes out as UTF-8, in few bytes, and nothing else is redrawn.
  video_.Put(10, 40, Cell{0xC9, 0x1F});  // white on blue
  std::string one = Present();
  EXPECT_NE(one.find("\xe2\x95\x94"), std::string::npos);
  EXPECT_LT(one.size(), 80u) << one;  // position, colours, the character, colours reset
  EXPECT_EQ(one.find('A'), std::string::npos);
}

// Counts the occurrences of `what` in `text`.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

TEST_F(TerminalScreenTest, AColourIsSentOnlyWhenItIsNotTheOneInForce) {
  Start(30, 100);
  Present();
  // Grey, dark grey and grey again on black, then blue on black: at most one background for
  // them all, and each foreground once (the cells of one colour are drawn together).
  video_.Put(5, 10, Cell{'a', 0x07});
  video_.Put(5, 11, Cell{'b', 0x08});
  video_.Put(5, 12, Cell{'c', 0x07});
  video_.Put(9, 30, Cell{'d', 0x01});
  const std::string some = Present();
  EXPECT_LE(Count(some, "\x1b[48;5;"), 1u) << some;
  EXPECT_LE(Count(some, "\x1b[38;5;248m"), 1u) << some;
  EXPECT_EQ(Count(some, "\x1b[38;5;240m"), 1u) << some;
  EXPECT_EQ(Count(some, "\x1b[38;5;19m"), 1u) << some;
  // A cell on the background in force gets its foreground alone.
  video_.Put(7, 5, Cell{'x', 0x0E});
  const std::string foreground = Present();
  EXPECT_EQ(Count(foreground, "\x1b[38;5;"), 1u) << foreground;
  EXPECT_EQ(Count(foreground, "\x1b[48;5;"), 0u) << foreground;
  // Another background is sent when a cell needs it.
  video_.Put(8, 3, Cell{'y', 0x17});
  EXPECT_EQ(Count(Present(), "\x1b[48;5;19m"), 1u);
}

TEST_F(TerminalScreenTest, LinesThatMovedByARowAreScrolled) {
  Start(24, 80);
  // A full pattern: every line differs from the next in most of its cells.
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) video_.Put(r, c, Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), 0x07});
  }
  Present();
  std::string moved;
  for (int r = 0; r < 23; ++r) {
    for (int c = 0; c < 80; ++c) video_.Put(r, c, video_.Get(r + 1, c));
  }
  for (int c = 0; c < 80; ++c) video_.Put(23, c, Cell{'z', 0x07});
  moved = Present();
  EXPECT_LT(moved.size(), 200u) << "a scroll and one new line, not 23 lines drawn again";
  EXPECT_NE(moved.find("zzzz"), std::string::npos);
}

TEST_F(TerminalScreenTest, BorderColourPaintsTheFrame) {
  Start(30, 100);
  Present();
  std::string blue = Present({25, 0}, 1);
  EXPECT_NE(blue.find("48;5;19m"), std::string::npos) << "VGA blue is xterm colour 19";
  EXPECT_GE(blue.size(), 2u * (82 + 25)) << "every frame cell is painted";
  EXPECT_EQ(Present({25, 0}, 1), "");
}

TEST_F(TerminalScreenTest, LayoutFollowsTheSize) {
  Start(24, 80);
  EXPECT_EQ(screen_->CurrentLayout(), TerminalScreen::Layout::Plain);
  video_.Put(24, 0, Cell{'Z', 7});  // the last row does not fit
  EXPECT_EQ(Present().find('Z'), std::string::npos);

  screen_->Resize(20, 60);
  EXPECT_EQ(screen_->CurrentLayout(), TerminalScreen::Layout::TooSmall);
  EXPECT_NE(Present().find("60 x 20"), std::string::npos);

  screen_->Resize(27, 82);
  EXPECT_EQ(screen_->CurrentLayout(), TerminalScreen::Layout::Framed);
  EXPECT_NE(Present().find('Z'), std::string::npos) << "a resize draws everything again";
}

TEST_F(TerminalScreenTest, CursorShownWhereTheProgramPutsIt) {
  Start(30, 100);
  Present();
  // Screen row 16, column 5 (0-based 15, 4) is terminal row 17, column 6 inside the frame.
  std::string shown = Present({15, 4});
  EXPECT_NE(shown.find("\x1b[17;6H"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(Present({25, 0}).find("\x1b[?25l"), std::string::npos);
}

// Space turns edit mode on: the border colour goes from black to blue, which at 80 x 25 (no
// frame) shows only in the cursor. Off again, and at the end, the terminal's own cursor is back.
struct EditCursorCase {
  const char* type;
  const char* on;   // a sequence the switch to edit mode sends
  const char* off;  // and one that puts the cursor back, on leaving edit mode and at the end
};

TEST_F(TerminalScreenTest, EditModeShowsInTheCursorAndIsUndoneAtTheEnd) {
  const EditCursorCase cases[] = {
      {"xterm-256color", "\x1b]12;#5555ff\x07\x1b[1 q", "\x1b]112\x07\x1b[2 q"},
      {"tmux-256color", "\x1b]12;#5555ff\x07\x1b[1 q", "\x1b]112\x07\x1b[2 q"},
      {"linux", "\x1b[?25h\x1b[?8c", "\x1b[?25h\x1b[?0c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Start(25, 80, c.type);
    ASSERT_EQ(screen_->CurrentLayout(), TerminalScreen::Layout::Plain);
    const platform::ScreenCursor cell{15, 8};
    std::string first = Present(cell, 0);
    EXPECT_EQ(first.find(c.on), std::string::npos) << "edit mode is off";
    std::string on = Present(cell, 1);
    EXPECT_NE(on.find(c.on), std::string::npos) << on;
    EXPECT_EQ(Present(cell, 1), "") << "sent once";
    std::string off = Present(cell, 0);
    EXPECT_NE(off.find(c.off), std::string::npos) << off;

    Present(cell, 1);
    EXPECT_NE(screen_->LeaveSequence().find(c.off), std::string::npos)
        << "the signal handlers' way out puts the cursor back too";
    screen_.reset();
    EXPECT_NE(pty_->Take().find(c.off), std::string::npos) << "the end puts the cursor back";
    pty_.reset();
  }
}

// The room around the frame: 132 x 43 leaves 49 columns beside it (after a blank column) and 15
// rows below it (after a blank row); the panels go there, once, and only what changes again.
TEST_F(TerminalScreenTest, PanelsBesideAndBelowTheFrame) {
  Start(43, 132);
  EXPECT_EQ(screen_->Room(), (platform::RoomSize{49, 43, 82, 15}));
  Present();
  platform::ExtraRoom room;
  room.beside.Reset(36, 43);
  room.beside.Put(0, 0, "Order list", 0x0F);
  room.below.Reset(80, 9);
  room.below.Put(0, 0, "Instruments", 0x0F);
  screen_->PresentExtra(room);
  const std::string first = pty_->Take();
  EXPECT_NE(first.find("Order list"), std::string::npos);
  EXPECT_NE(first.find("\x1b[1;84H"), std::string::npos) << "beside: row 1, column 84";
  EXPECT_NE(first.find("\x1b[29;1H"), std::string::npos) << "below: row 29, column 1";
  screen_->PresentExtra(room);
  EXPECT_EQ(pty_->Take(), "") << "nothing changed, nothing sent";
  room.beside.Put(0, 0, "X", 0x0F);
  screen_->PresentExtra(room);
  const std::string one = pty_->Take();
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_LT(one.size(), 40u) << one;

  screen_->Resize(25, 80);
  EXPECT_EQ(screen_->Room(), platform::RoomSize{}) << "80 x 25 has no room";
}

TEST(TerminalScreenTitle, TakenWhereTheEntryOrTheMultiplexerSaysSo) {
  // xterm-likes carry the XT capability, rxvt-unicode a status line reached by OSC; tmux and screen have
  // neither but take titles; the Linux console would print an OSC string's text.
  const std::pair<const char*, bool> types[] = {
      {"xterm-256color", true}, {"rxvt-unicode", true}, {"tmux-256color", true},
      {"screen", true}, {"linux", false}, {"vt100", false},
  };
  for (const auto& [type, expected] : types) {
    PtyCapture pty(24, 80);
    ASSERT_TRUE(pty.Ok());
    std::string error;
    auto screen = TerminalScreen::Open(pty.Out(), pty.In(), type, error);
    ASSERT_TRUE(screen) << type << ": " << error;
    EXPECT_EQ(screen->HasWindowTitle(), expected) << type;
  }
}

}  // namespace
}  // namespace fennick::host
