// The order-list page's drawing and keys.
#include "editor/order_page.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/editor_context.h"
#include "editor/live_play.h"
#include "editor/pattern_store.h"
#include "editor/status_display.h"
#include "platform/keys.h"

namespace fennick::editor {

namespace {

namespace key = platform::key;

constexpr int kPositions = song::kOrderLength;
constexpr int kPerRow = 16;
// Rows and columns count from 1, as PutText takes them. Each cell is four characters and starts
// one column left of kFirstCellColumn, so its digits stand under the column labels: position 37 is
// row 4 + 2 = 6, column 7 + 5 * 4 - 1 = 26, with its digits in 27 and 28.
constexpr int kFirstGridRow = 4;
constexpr int kFirstCellColumn = 7;
constexpr int kCellWidth = 4;

constexpr uint8_t kTitle = 0x1F;      // white on blue
constexpr uint8_t kText = 0x07;
constexpr uint8_t kInSong = 0x0F;
constexpr uint8_t kBeyond = 0x08;
constexpr uint8_t kPlaying = 0x0E;
constexpr uint8_t kCursor = 0x1E;     // yellow on blue
constexpr char kRestartMark = '\x10';  // ►

std::string Hex2(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// Cuts as well as pads, so a line drawn with it covers whatever a longer text left there before.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

int HexDigit(uint8_t ascii) {
  if (ascii >= '0' && ascii <= '9') return ascii - '0';
  if (ascii >= 'a' && ascii <= 'f') return ascii - 'a' + 10;
  if (ascii >= 'A' && ascii <= 'F') return ascii - 'A' + 10;
  return -1;
}

}  // namespace

// The cursor is a copy: moving it leaves OrderCursor alone until Enter writes it back in Key, so
// Esc closes the page with the editor's position unchanged.
OrderListPage::OrderListPage(EditorContext& t) : t_(t), cursor_(t.editor.OrderCursor) {}

void OrderListPage::Draw() {
  ClearPage(t_);
  DrawHeader();
  PutText(t_, 3, 1, "  Pos", kText);
  for (int c = 0; c < kPerRow; ++c) {
    char label[8];
    std::snprintf(label, sizeof label, "+%-2d", c);
    PutText(t_, 3, kFirstCellColumn + c * kCellWidth, label, kText);
  }
  for (int r = 0; r < kPositions / kPerRow; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%5d", r * kPerRow);
    PutText(t_, kFirstGridRow + r, 1, label, kText);
  }
  for (int p = 0; p < kPositions; ++p) DrawCell(p);
  PutText(t_, 22, 2, "0-9 A-F pattern number   Ins insert   Del delete   L song ends here", kText);
  PutText(t_, 23, 2, "R restart here   Enter go to this position   Esc back", kText);
  PutText(t_, 24, 2, "Arrows, Home, End move; each change is one undo step (Alt-Z on the main screen)", kText);
  DrawStatus();
}

void OrderListPage::DrawHeader() {
  const std::string title = " ORDER LIST    song length " + std::to_string(t_.song.SongLength) + "    restart " +
                            std::to_string(t_.song.RestartPosition) + "    patterns in hexadecimal";
  PutText(t_, 1, 1, Padded(title, platform::VideoMemory::kColumns), kTitle);
}

void OrderListPage::DrawStatus() {
  const int pattern = t_.song.OrderList[static_cast<size_t>(cursor_)];
  std::string status = " Position " + std::to_string(cursor_) + ": pattern " + Hex2(pattern);
  if (cursor_ >= t_.song.SongLength) status += " (beyond the song's end)";
  if (cursor_ == t_.song.RestartPosition) status += " - the song restarts here";
  if (pending_ >= 0) status += "   typed: " + Hex2(pending_).substr(1) + "_";
  PutText(t_, 21, 1, Padded(status, platform::VideoMemory::kColumns), kText);
}

// Later colour tests override earlier ones: song length, then playing position, then cursor, which
// therefore hides the yellow. The look comes from cursor_, pending_ and shownPlaying_, so callers
// set those before they call this.
void OrderListPage::DrawCell(int position) {
  const int row = kFirstGridRow + position / kPerRow;
  const int column = kFirstCellColumn + (position % kPerRow) * kCellWidth - 1;
  // Built in place: GCC 12 at -O3 takes the concatenation of short temporaries for an
  // overlapping copy and warns.
  char cell[5];
  if (position == cursor_ && pending_ >= 0) {
    std::snprintf(cell, sizeof cell, " %X_ ", pending_ & 0x0F);
  } else {
    std::snprintf(cell, sizeof cell, " %02X ", t_.song.OrderList[static_cast<size_t>(position)] & 0xFF);
    if (position == t_.song.RestartPosition) cell[0] = kRestartMark;
  }
  const std::string text = cell;
  uint8_t attribute = position < t_.song.SongLength ? kInSong : kBeyond;
  if (LivePlaying(t_) && position == shownPlaying_) attribute = kPlaying;
  if (position == cursor_) attribute = kCursor;
  PutText(t_, row, column, text, attribute);
}

// Targets out of range stop at the ends: Up from position 5 asks for -11 and lands on 0. A held
// digit is dropped unstored, and cursor_ changes before the old cell is drawn so that it loses the
// cursor colour.
void OrderListPage::Move(int to) {
  to = std::clamp(to, 0, kPositions - 1);
  pending_ = -1;
  const int from = cursor_;
  cursor_ = to;
  DrawCell(from);
  DrawCell(cursor_);
  DrawStatus();
}

// Redraws the whole page, because a new length, a new restart or a shifted list can alter many
// cells besides the cursor's.
void OrderListPage::Changed() {
  CommitPageChange(t_);
  Draw();
}

void OrderListPage::InsertPosition() {
  auto& order = t_.song.OrderList;
  const auto at = static_cast<size_t>(cursor_);
  // Copied from the back because the ranges overlap. The entry at the cursor stays, which makes
  // the duplicate, and the list's last entry falls off.
  std::copy_backward(order.begin() + static_cast<std::ptrdiff_t>(at), order.end() - 1, order.end());
  if (cursor_ < t_.song.SongLength && t_.song.SongLength < 255) ++t_.song.SongLength;
  // The restart follows its entry when that has moved up; a restart at the cursor itself stays
  // there, now on the inserted copy.
  if (t_.song.RestartPosition > cursor_ && t_.song.RestartPosition < 255) ++t_.song.RestartPosition;
  Changed();
}

void OrderListPage::DeletePosition() {
  auto& order = t_.song.OrderList;
  const auto at = static_cast<size_t>(cursor_);
  std::copy(order.begin() + static_cast<std::ptrdiff_t>(at) + 1, order.end(), order.begin() + static_cast<std::ptrdiff_t>(at));
  order.back() = 0;
  // The length does not drop below 1 here, and deleting beyond the song's end leaves it alone.
  if (cursor_ < t_.song.SongLength && t_.song.SongLength > 1) --t_.song.SongLength;
  if (t_.song.RestartPosition > cursor_) --t_.song.RestartPosition;
  Changed();
}

void OrderListPage::TypeDigit(int digit) {
  if (pending_ < 0) {
    pending_ = digit;
    DrawCell(cursor_);
    DrawStatus();
    return;
  }
  // 1 then A stores 1 * 16 + 10 = 26. Only this entry differs, so the two cells and the status
  // line that Move draws are enough, and the cursor steps on for the next number.
  t_.song.OrderList[static_cast<size_t>(cursor_)] = static_cast<uint8_t>(pending_ * 16 + digit);
  pending_ = -1;
  CommitPageChange(t_);
  Move(cursor_ + 1);
}

bool OrderListPage::Key(platform::KeyEvent key) {
  const platform::KeyEvent k = platform::PlainArrow(key);
  if (k.IsExtended()) {
    switch (k.scan) {
      case key::kLeft: Move(cursor_ - 1); break;
      case key::kRight: Move(cursor_ + 1); break;
      case key::kUp: Move(cursor_ - kPerRow); break;
      case key::kDown: Move(cursor_ + kPerRow); break;
      case key::kHome: Move(0); break;
      case key::kEnd: Move(t_.song.SongLength - 1); break;
      case key::kIns: pending_ = -1; InsertPosition(); break;
      case key::kDel: pending_ = -1; DeletePosition(); break;
      default: break;
    }
    return true;
  }
  const uint8_t c = k.ascii;
  if (c == key::kEsc) return false;
  if (c == key::kEnter) {
    // A single digit is the whole number here: 7 then Enter stores pattern 7, before the switch
    // below reads the entry.
    if (pending_ >= 0) {
      t_.song.OrderList[static_cast<size_t>(cursor_)] = static_cast<uint8_t>(pending_);
      pending_ = -1;
      CommitPageChange(t_);
    }
    t_.editor.OrderCursor = static_cast<uint16_t>(cursor_);
    SwitchToPattern(t_, t_.song.OrderList[static_cast<size_t>(cursor_)]);
    return false;
  }
  if (const int digit = HexDigit(c); digit >= 0) {
    TypeDigit(digit);
  } else if (c == 'l' || c == 'L') {
    pending_ = -1;
    // With the cursor on 255 the length is held at 255, as 256 would become 0 in a byte.
    t_.song.SongLength = static_cast<uint8_t>(std::min(cursor_ + 1, 255));
    Changed();
  } else if (c == 'r' || c == 'R') {
    pending_ = -1;
    t_.song.RestartPosition = static_cast<uint8_t>(cursor_);
    Changed();
  }
  return true;
}

void OrderListPage::Frame() {
  const int playing = t_.replay.Progress.playedPosition;
  if (playing == shownPlaying_) return;
  const int before = shownPlaying_;
  // Set first, so that the old cell is drawn without the playing colour. The range checks below
  // also skip the initial -1.
  shownPlaying_ = playing;
  if (before >= 0 && before < kPositions) DrawCell(before);
  if (playing >= 0 && playing < kPositions) DrawCell(playing);
}

}  // namespace fennick::editor
