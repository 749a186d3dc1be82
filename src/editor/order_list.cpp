// The order-list mode, the song length and restart entries, and Ctrl-PgUp/Ctrl-PgDn.
#include "editor/order_list.h"

#include "editor/pattern_store.h"
#include "platform/keys.h"
#include "widgets/input_fields.h"
#include "editor/status_display.h"
#include "editor/editor_context.h"

namespace fennick::editor {

namespace {

namespace key = platform::key;
constexpr int kLastPosition = song::kOrderLength - 1;

void ShowPositionAndReturn(EditorContext& t) {
  ShowOrderPosition(t);
  t.Con().ConsoleGoto(22, 1);
}

// Handles one extended key of the mode. At either end of a range it returns without redrawing,
// because the values are unsigned: stepping entry past 255 would wrap to 0, and stepping position
// below 0 would wrap to 65535, far outside the list. The entry reference is bound to the position
// held on arrival, so a key may change the position or the entry but not both.
void StepOrderMode(EditorContext& t, uint8_t scan) {
  uint16_t& position = t.editor.OrderCursor;
  uint8_t& entry = t.song.OrderList[position];
  switch (scan) {
    case key::kUp:
      if (position == 0) return;
      --position;
      break;
    case key::kDown:
      if (position >= kLastPosition) return;
      ++position;
      break;
    case key::kLeft:
      if (entry == 0) return;
      --entry;
      break;
    case key::kRight:
      if (entry == 255) return;
      ++entry;
      break;
    default:
      return;
  }
  ShowPositionAndReturn(t);
}

void ShowSongPositionPattern(EditorContext& t) {
  ShowOrderPosition(t);
  SwitchToPattern(t, t.song.OrderList[t.editor.OrderCursor]);
}

}  // namespace

void EditOrderList(EditorContext& t) {
  t.Con().ConsoleGoto(22, 1);
  for (;;) {
    uint8_t code = t.Keys().ReadKeyCode();
    if (code == 0) {
      // A code of 0 announces an extended key, and its scan code comes with a second read. Taking
      // that read here keeps scan code 27 from being compared with Esc on the next round.
      StepOrderMode(t, t.Keys().ReadKeyCode());
    } else if (code == key::kEsc || code == key::kEnter) {
      break;
    }
  }
  PlaceEditCursor(t);
}

void EnterSongLength(EditorContext& t) {
  t.Con().ConsoleGoto(18, 2);
  widgets::NumberInput(t.machine, t.song.SongLength, 255);
  PlaceEditCursor(t);
  // The check runs on the finished input, when the field still shows the 0 that was typed, so the
  // corrected value has to be written over it and the cursor put back once more.
  if (t.song.SongLength == 0) {
    // A song is at least one position long.
    t.song.SongLength = 1;
    t.Con().ConsoleGoto(18, 2);
    t.Con().ConsoleWrite(static_cast<long>(t.song.SongLength), 3);
    PlaceEditCursor(t);
  }
}

void EnterRestartPosition(EditorContext& t) {
  t.Con().ConsoleGoto(18, 3);
  widgets::NumberInput(t.machine, t.song.RestartPosition, 255);
  PlaceEditCursor(t);
}

void NextSongPosition(EditorContext& t) {
  if (t.editor.OrderCursor < kLastPosition) ++t.editor.OrderCursor;
  ShowSongPositionPattern(t);
}

void PreviousSongPosition(EditorContext& t) {
  if (t.editor.OrderCursor > 0) --t.editor.OrderCursor;
  ShowSongPositionPattern(t);
}

}  // namespace fennick::editor
