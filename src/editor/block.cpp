// Block mark and paste. F2 records the top-left corner, F3 the bottom-right corner and copies
// the rectangle into the BlockBuffer from its cell (0, 0); F4 pastes it at the cursor, dropping
// what would fall right of channel 8 or below row 63.
//
// BlockState: 1 = start corner recorded, 2 = a block is ready to paste, 0 and 3 = nothing
// ready. F2 always gives 1; F3 flips it with XOR 3 (0->3, 1->2 and copies, 2->1, 3->0).
#include "editor/block.h"

#include <algorithm>

#include "editor/cell_editing.h"
#include "editor/editor_context.h"
#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "widgets/message_line.h"

namespace fennick::editor {

namespace {

// The columns of the message row a notice uses and gives back blank: those the save command
// clears.
constexpr size_t kNoticeWidth = 70;

// Equal ends give the singular word and one number; different ends give the plural and a range, so
// 5, 5 reads "row 5" and 16, 31 reads "rows 16-31".
std::string Span(const char* one, const char* many, int first, int last) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

std::string DescribeBlock(const EditorState& e) {
  return DescribeRows(e.BlockStartRow, e.BlockEndRow, e.BlockStartChannel, e.BlockEndChannel);
}

// Both ends are inclusive. Cells of the buffer outside the new rectangle keep what an earlier copy
// left there, so readers must stay within the block's size. With the end above or left of the
// start the loops copy nothing.
void CopyBlock(EditorState& e) {
  for (int r = e.BlockStartRow, i = 0; r <= e.BlockEndRow; ++r, ++i) {
    for (int c = e.BlockStartChannel, j = 0; c <= e.BlockEndChannel; ++c, ++j) {
      e.BlockBuffer.At(i, j) = e.WorkPattern.At(r, c);
    }
  }
}

}  // namespace

// Rows are shown as stored, from 0, while channels are stored from 0 and shown from 1: rows 16 to
// 31 with channel 2 at both ends give "rows 16-31 of channel 3".
std::string DescribeRows(int firstRow, int lastRow, int firstChannel, int lastChannel) {
  return Span("row", "rows", firstRow, lastRow) + " of " +
         Span("channel", "channels", firstChannel + 1, lastChannel + 1);
}

// The row is blanked first so that a shorter text leaves nothing of a longer one. Writing moves
// the console cursor, hence PlaceEditCursor at the end, and NoticeShown tells ClearNotice that
// there is something to remove.
void ShowNotice(EditorContext& t, const std::string& text) {
  auto& con = t.Con();
  widgets::ClearMessageRow(t.machine, kNoticeWidth);
  con.ConsoleGoto(1, 4);
  con.SetTextColour(15);
  con.WriteGlyphs(text.size() > kNoticeWidth ? text.substr(0, kNoticeWidth) : text);
  con.SetTextColour(7);
  t.editor.NoticeShown = true;
  PlaceEditCursor(t);
}

void ClearNotice(EditorContext& t) {
  if (!t.editor.NoticeShown) return;
  t.editor.NoticeShown = false;
  widgets::ClearMessageRow(t.machine, kNoticeWidth);
  PlaceEditCursor(t);
}

void MarkBlockStart(EditorContext& t) {
  auto& e = t.editor;
  e.BlockStartRow = e.CursorRow;
  e.BlockStartChannel = e.CurrentChannel;
  // Leaving the ready state makes PasteBlock do nothing until the end is marked, although the
  // buffer still holds the previous copy.
  e.BlockState = kBlockStarted;
  e.BlockPattern = e.CurrentPattern;
  e.Selecting = false;
  RedrawPatternView(t, e.CursorRow);
  ShowNotice(t, "Block starts at " + DescribeRows(e.BlockStartRow, e.BlockStartRow, e.BlockStartChannel,
                                                  e.BlockStartChannel));
}

void MarkBlockEnd(EditorContext& t) {
  auto& e = t.editor;
  // Kept because the XOR overwrites the state: a result of 1 means a ready block was withdrawn,
  // while 0 and 3 pass without a notice.
  const uint8_t before = e.BlockState;
  e.BlockEndRow = e.CursorRow;
  e.BlockEndChannel = e.CurrentChannel;
  e.BlockState ^= 3;
  e.Selecting = false;
  if (e.BlockState == kBlockReady) {
    CopyBlock(e);
    RedrawPatternView(t, e.CursorRow);
    // Such a block still counts as ready, but its loops run zero times here and in PasteBlock, so
    // only the message differs.
    if (e.BlockEndRow < e.BlockStartRow || e.BlockEndChannel < e.BlockStartChannel) {
      ShowNotice(t, "Empty block: the end (F3) lies above or left of the start (F2)");
    } else {
      ShowNotice(t, "Copied " + DescribeBlock(e));
    }
  } else if (before == kBlockReady) {
    RedrawPatternView(t, e.CursorRow);
    ShowNotice(t, "Block withdrawn: F3 marks its end again");
  }
}

// Cells come from the buffer and not from the pattern, so the target may overlap the source or lie
// in another pattern.
void PasteBlock(EditorContext& t) {
  auto& e = t.editor;
  const bool ready = e.BlockState == kBlockReady;
  if (ready) {
    for (int r = e.BlockStartRow, i = e.CursorRow; r <= e.BlockEndRow; ++r, ++i) {
      for (int c = e.BlockStartChannel, j = e.CurrentChannel; c <= e.BlockEndChannel; ++c, ++j) {
        if (j < song::kChannels && i < song::kRows) {
          e.WorkPattern.At(i, j) = e.BlockBuffer.At(r - e.BlockStartRow, c - e.BlockStartChannel);
        }
      }
    }
  }
  RedrawPatternView(t, e.CursorRow);
  if (ready && e.BlockEndRow >= e.BlockStartRow && e.BlockEndChannel >= e.BlockStartChannel) {
    // The notice names the clipped target: a block of rows 16-31 pasted at row 56 would end at 71,
    // so it reports rows 56-63.
    const int lastRow = std::min<int>(e.CursorRow + e.BlockEndRow - e.BlockStartRow, song::kRows - 1);
    const int lastChannel =
        std::min<int>(e.CurrentChannel + e.BlockEndChannel - e.BlockStartChannel, song::kChannels - 1);
    ShowNotice(t, "Pasted into " + DescribeRows(e.CursorRow, lastRow, e.CurrentChannel, lastChannel));
  }
}

void ExtendSelection(EditorContext& t, int rows, int channels) {
  auto& e = t.editor;
  // The corner is fixed before the cursor moves, so the cell the selection started from belongs to
  // it.
  if (!e.Selecting) {
    e.Selecting = true;
    e.SelectionAnchorRow = e.CursorRow;
    e.SelectionAnchorChannel = e.CurrentChannel;
  }
  const int row = std::clamp(e.CursorRow + rows, 0, song::kRows - 1);
  const int channel = std::clamp(e.CurrentChannel + channels, 0, song::kChannels - 1);
  e.CursorRow = static_cast<uint16_t>(row);
  // The channel helpers move CursorOffset along with CurrentChannel. Because the target is
  // clamped, they are not called at the outer edges and so never wrap here.
  if (channel > e.CurrentChannel) CursorNextChannel(t);
  if (channel < e.CurrentChannel) CursorPreviousChannel(t);
  // The cursor may lie on either side of the corner, so the ends are sorted: corner row 10 and
  // cursor row 7 give rows 7 to 10.
  e.BlockStartRow = std::min<uint16_t>(e.SelectionAnchorRow, e.CursorRow);
  e.BlockEndRow = std::max<uint16_t>(e.SelectionAnchorRow, e.CursorRow);
  e.BlockStartChannel = std::min<uint16_t>(e.SelectionAnchorChannel, e.CurrentChannel);
  e.BlockEndChannel = std::max<uint16_t>(e.SelectionAnchorChannel, e.CurrentChannel);
  e.BlockState = kBlockReady;
  e.BlockPattern = e.CurrentPattern;
  CopyBlock(e);
  RedrawPatternView(t, e.CursorRow);
  ShowNotice(t, "Selected and copied " + DescribeBlock(e));
}

// The buffer and the ready state stay as they are, so the cleared cells can still be pasted. The
// pattern check keeps the rectangle from erasing cells of another pattern.
bool ClearSelection(EditorContext& t) {
  auto& e = t.editor;
  if (!e.Selecting || e.BlockState != kBlockReady || e.BlockPattern != e.CurrentPattern) return false;
  for (int r = e.BlockStartRow; r <= e.BlockEndRow; ++r) {
    for (int c = e.BlockStartChannel; c <= e.BlockEndChannel; ++c) e.WorkPattern.At(r, c) = song::PatternCell{};
  }
  e.Selecting = false;
  RedrawPatternView(t, e.CursorRow);
  ShowNotice(t, "Cleared " + DescribeBlock(e));
  return true;
}

void ToggleArrowsSelect(EditorContext& t) {
  auto& e = t.editor;
  e.ArrowsSelect = !e.ArrowsSelect;
  ShowNotice(t, e.ArrowsSelect ? "Arrows select (Alt-B again or another key ends it)"
                               : "Arrows move");
}

// A ready block whose end lies before its start matches no cell, so nothing is drawn for it.
bool DrawnInBlock(const EditorState& e, int row, int channel) {
  if (e.BlockPattern != e.CurrentPattern) return false;
  if (e.BlockState == kBlockStarted) return row == e.BlockStartRow && channel == e.BlockStartChannel;
  if (e.BlockState != kBlockReady) return false;
  return row >= e.BlockStartRow && row <= e.BlockEndRow && channel >= e.BlockStartChannel &&
         channel <= e.BlockEndChannel;
}

}  // namespace fennick::editor
