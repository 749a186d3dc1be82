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
  uint16_t BlockPattern = 0;  // the pattern the block was marked in (where it is drawn)
  // A selection made with Shift and the arrows (editor/block.h): its fixed corner, and whether
  // the keys since it was last extended leave it open (Del and Alt-X then act on its cells).
  bool Selecting = false;
  uint16_t SelectionAnchorRow = 0;
  uint8_t SelectionAnchorChannel = 0;
  // Alt-B: the plain arrows extend the selection, for terminals that send Shift's arrows plain.
  bool ArrowsSelect = false;
  // The first note entered with an instrument that cannot sound has said so.
  bool SilentHintGiven = false;
  // A notice stands on the message row, to be cleared by the next key (which it does not take).
  bool NoticeShown = false;
};

}  // namespace fennick::editor
