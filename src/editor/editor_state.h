// The pattern and order editor's state: the work copy of the current pattern, the cursor and
// the editing settings, the block marks and the clipboard.
#pragma once

#include <cstdint>

#include "editor/note_layout.h"
#include "song/song.h"

namespace fennick::editor {

struct EditorState {
  uint16_t CurrentPattern = 0;     // 0..255, the slot WorkPattern came from
  song::Pattern WorkPattern{};
  uint16_t CursorRow = 0;          // 0..63, always on screen row 16
  uint8_t CurrentChannel = 0;      // 0..8
  uint8_t CursorSubColumn = 0;     // 0 note, 1 instrument, 2 effect, 3/4 parameter digits
  uint16_t CursorOffset = 0;       // screen column offset of the cursor's field
  uint8_t CurrentInstrument = 1;   // 1..31
  uint8_t OctaveShift = 0;         // 0 or 12
  NoteLayout KeyLayout = NoteLayout::Qwertz;  // where the note keys are; set for the whole run
  bool EditMode = false;
  bool MarkFourthRows = false;
  bool Follow = false;             // live play: the view follows the playing row
  uint16_t OrderCursor = 0;        // 0..255
  // Block mark and paste.
  uint8_t BlockState = 0;
  uint16_t BlockStartRow = 0, BlockStartChannel = 0, BlockEndRow = 0, BlockEndChannel = 0;
  song::Pattern BlockBuffer{};
};

}  // namespace fennick::editor
