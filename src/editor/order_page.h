// The order-list page (Ctrl-O): every song position at once, 16 to a row, each with its pattern
// number in hexadecimal (as the pattern frame shows it); the positions within the song length in
// white, those beyond it in dark grey, the restart position marked with a triangle and, during
// live play, the position playing in yellow.
//
//   arrows, Home, End  move (a row is 16 positions; Home and End: the song's first and last)
//   0-9, a-f           two digits: the pattern number at the cursor (Enter takes a single one)
//   Ins                a position at the cursor (the same pattern); the song is one longer
//   Del                the position at the cursor goes; the song is one shorter
//   L                  the song ends at the cursor (its length up to and with it)
//   R                  the restart position is the cursor
//   Enter              the editor goes to the cursor's position and its pattern; the page closes
//   Esc                the page closes
// Every change is one step of the history and is heard at once in live play.
#pragma once

#include <cstdint>

#include "editor/page.h"

namespace fennick::editor {

class OrderListPage final : public Page {
 public:
  explicit OrderListPage(EditorContext& t);
  void Draw() override;
  bool Key(platform::KeyEvent key) override;
  void Frame() override;

  int Cursor() const { return cursor_; }

 private:
  void DrawCell(int position);
  void DrawHeader();
  void DrawStatus();
  void Move(int to);
  void Changed();
  void InsertPosition();
  void DeletePosition();
  void TypeDigit(int digit);

  EditorContext& t_;
  int cursor_ = 0;
  int pending_ = -1;  // the first of two digits typed, or -1
  int shownPlaying_ = -1;
};

}  // namespace fennick::editor
