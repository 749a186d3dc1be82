// The instruments page (Ctrl-N): the 31 instruments with their names in two columns, the current
// one marked with a triangle, those that cannot sound (carrier attack 0 or level 63) in dark grey.
//
//   arrows, Home, End  move (Left and Right change column)
//   Space              hear the instrument: C-2 on the editor's channel (C-3 with the octave
//                      shift on); during live play as a preview the song's next note there ends
//   Enter              it becomes the current instrument; the page closes
//   Alt-I              the instrument maker on it (it becomes the current instrument)
//   F3, F4             copy the instrument (its eleven bytes and its name) / paste it here
//   Esc                the page closes
// Every change is one step of the history and is heard at once in live play.
#pragma once

#include "editor/page.h"
#include "song/song.h"

namespace fennick::instruments {

struct InstrumentsContext;

class InstrumentListPage final : public editor::Page {
 public:
  explicit InstrumentListPage(InstrumentsContext& t);
  void Draw() override;
  bool Key(platform::KeyEvent key) override;
  void Frame() override {}

  int Cursor() const { return cursor_; }

 private:
  void DrawEntry(int number);
  void DrawStatus();
  void Move(int to);

  InstrumentsContext& t_;
  int cursor_ = 1;  // 1..31
  bool copied_ = false;
  song::Instrument copyBytes_{};
  song::InstrumentName copyName_{};
  int copyFrom_ = 0;
};

}  // namespace fennick::instruments
