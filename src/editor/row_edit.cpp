// Row insertion and removal, block cut and transposition, on the WorkPattern.
#include "editor/row_edit.h"

#include <algorithm>
#include <string>

#include "editor/block.h"
#include "editor/editor_context.h"
#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "widgets/message_line.h"

namespace fennick::editor {

namespace {

// Rows are counted from 0, so the last of 64 rows is 63.
constexpr int kLastRow = song::kRows - 1;

struct Area {
  int firstRow, lastRow, firstChannel, lastChannel;
};

// The cells a transpose works on: the block ready to paste, else the cursor's channel.
Area TransposeArea(const EditorState& e) {
  // Only the ends are clamped to the pattern. When a start lies past its end the area is empty:
  // both loops of TransposeNotes then do nothing and it returns true without a notice.
  if (e.BlockState == kBlockReady) {
    return {e.BlockStartRow, std::min<int>(e.BlockEndRow, kLastRow), e.BlockStartChannel,
            std::min<int>(e.BlockEndChannel, song::kChannels - 1)};
  }
  return {0, kLastRow, e.CurrentChannel, e.CurrentChannel};
}

// Calls `each` with a zero-based channel number, either for the whole row or once for the cursor's
// channel.
void ForChannels(const EditorContext& t, bool allChannels, auto each) {
  if (allChannels) {
    for (int c = 0; c < song::kChannels; ++c) each(c);
  } else {
    each(t.editor.CurrentChannel);
  }
}

}  // namespace

void InsertRow(EditorContext& t, bool allChannels) {
  auto& pattern = t.editor.WorkPattern;
  const int at = t.editor.CursorRow;
  ForChannels(t, allChannels, [&](int c) {
    // Runs from the bottom up so that each cell is read before it is overwritten. With the cursor
    // on row 62, row 63 takes row 62's cell and row 62 is then cleared; on row 63 nothing moves
    // and the cell is just cleared.
    for (int r = kLastRow; r > at; --r) pattern.At(r, c) = pattern.At(r - 1, c);
    pattern.At(at, c) = song::PatternCell{};
  });
  RedrawPatternView(t, at);
}

void DeleteRow(EditorContext& t, bool allChannels) {
  auto& pattern = t.editor.WorkPattern;
  const int at = t.editor.CursorRow;
  ForChannels(t, allChannels, [&](int c) {
    // Runs from the top down, the reverse of InsertRow, because here each row takes the cell of
    // the row below it, which must still be unchanged.
    for (int r = at; r < kLastRow; ++r) pattern.At(r, c) = pattern.At(r + 1, c);
    pattern.At(kLastRow, c) = song::PatternCell{};
  });
  RedrawPatternView(t, at);
}

void CutBlock(EditorContext& t) {
  auto& e = t.editor;
  // An open selection is the block already: it is cut as it stands.
  const bool selection = e.Selecting && e.BlockState == kBlockReady && e.BlockPattern == e.CurrentPattern;
  if (!selection) MarkBlockEnd(t);
  e.Selecting = false;
  // Checked again because MarkBlockEnd may have left no ready block; nothing is cleared in that
  // case.
  if (e.BlockState != kBlockReady) return;
  for (int r = e.BlockStartRow; r <= e.BlockEndRow; ++r) {
    for (int c = e.BlockStartChannel; c <= e.BlockEndChannel; ++c) e.WorkPattern.At(r, c) = song::PatternCell{};
  }
  RedrawPatternView(t, e.CursorRow);
  if (e.BlockEndRow >= e.BlockStartRow && e.BlockEndChannel >= e.BlockStartChannel) {
    ShowNotice(t, "Cut " + DescribeRows(e.BlockStartRow, e.BlockEndRow, e.BlockStartChannel, e.BlockEndChannel));
  }
}

bool TransposeNotes(EditorContext& t, int semitones) {
  auto& e = t.editor;
  const Area area = TransposeArea(e);
  // All or nothing: every note is checked before any moves.
  for (int r = area.firstRow; r <= area.lastRow; ++r) {
    for (int c = area.firstChannel; c <= area.lastChannel; ++c) {
      // A SafeNote of 0 means the cell has no note to move. The second pass makes the same test,
      // so both passes pick the same cells.
      const int note = song::SafeNote(e.WorkPattern.At(r, c));
      if (note == 0) continue;
      const int moved = note + semitones;
      // With 36 notes, note 35 moved by +2 gives 37 and is refused, while +1 gives 36 and passes.
      // Note 1 moved by -1 gives 0, which would mean an empty cell.
      if (moved >= 1 && moved <= song::kNoteCount) continue;
      const std::string where = std::string(song::NoteNames[static_cast<size_t>(note)]) + " (row " +
                                std::to_string(r) + ", voice " + std::to_string(c + 1) + ") would go " +
                                (moved < 1 ? "below C-1" : "above B-3");
      widgets::ShowMessageAndWait(t.machine, {"Not transposed", "", {where}});
      PlaceEditCursor(t);
      return false;
    }
  }
  for (int r = area.firstRow; r <= area.lastRow; ++r) {
    for (int c = area.firstChannel; c <= area.lastChannel; ++c) {
      auto& cell = e.WorkPattern.At(r, c);
      // The first pass has proved that each sum lies in 1..kNoteCount, so the cast to a byte loses
      // nothing.
      if (song::SafeNote(cell) != 0) cell.note = static_cast<uint8_t>(cell.note + semitones);
    }
  }
  RedrawPatternView(t, e.CursorRow);
  if (e.BlockState == kBlockReady && area.lastRow >= area.firstRow && area.lastChannel >= area.firstChannel) {
    ShowNotice(t, "Transposed " + DescribeRows(area.firstRow, area.lastRow, area.firstChannel, area.lastChannel) +
                      " by " + (semitones > 0 ? "+" : "") + std::to_string(semitones));
  }
  return true;
}

}  // namespace fennick::editor
