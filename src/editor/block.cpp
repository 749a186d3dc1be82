// Block mark and paste. F2 records the top-left corner, F3 the bottom-right corner and copies
// the rectangle into the BlockBuffer from its cell (0, 0); F4 pastes it at the cursor, dropping
// what would fall right of channel 8 or below row 63.
//
// BlockState: 1 = start corner recorded, 2 = a block is ready to paste, 0 and 3 = nothing
// ready. F2 always gives 1; F3 flips it with XOR 3 (0->3, 1->2 and copies, 2->1, 3->0).
#include "editor/block.h"

#include "editor/pattern_view.h"
#include "editor/editor_context.h"

namespace fennick::editor {

void MarkBlockStart(EditorContext& t) {
  auto& e = t.editor;
  e.BlockStartRow = e.CursorRow;
  e.BlockStartChannel = e.CurrentChannel;
  e.BlockState = 1;
}

void MarkBlockEnd(EditorContext& t) {
  auto& e = t.editor;
  e.BlockEndRow = e.CursorRow;
  e.BlockEndChannel = e.CurrentChannel;
  e.BlockState ^= 3;
  if (e.BlockState != kBlockReady) return;
  for (int r = e.BlockStartRow, i = 0; r <= e.BlockEndRow; ++r, ++i) {
    for (int c = e.BlockStartChannel, j = 0; c <= e.BlockEndChannel; ++c, ++j) {
      e.BlockBuffer.At(i, j) = e.WorkPattern.At(r, c);
    }
  }
}

void PasteBlock(EditorContext& t) {
  auto& e = t.editor;
  if (e.BlockState == kBlockReady) {
    for (int r = e.BlockStartRow, i = e.CursorRow; r <= e.BlockEndRow; ++r, ++i) {
      for (int c = e.BlockStartChannel, j = e.CurrentChannel; c <= e.BlockEndChannel; ++c, ++j) {
        if (j < song::kChannels && i < song::kRows) {
          e.WorkPattern.At(i, j) = e.BlockBuffer.At(r - e.BlockStartRow, c - e.BlockStartChannel);
        }
      }
    }
  }
  RedrawPatternView(t, e.CursorRow);
}

}  // namespace fennick::editor
