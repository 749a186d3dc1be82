// Block mark and paste: F2 marks the start, F3 the end, F4 pastes. Shift with the arrow keys
// selects: the first press fixes a corner at the cursor, each press moves the cursor a row or a
// channel (no wrap) and makes the rectangle between the corner and the cursor the ready block,
// copied as F3 copies. While the selection is open (no other key since it was extended) Del
// clears its cells and Alt-X cuts it. Each block command says on the message line what it did.
#pragma once

#include <cstdint>
#include <string>

namespace fennick::editor {
struct EditorContext;
struct EditorState;
}

namespace fennick::editor {

// EditorState::BlockState once both ends are marked in order: the block can be pasted.
inline constexpr uint8_t kBlockReady = 2;
// EditorState::BlockState after F2: the start corner is recorded.
inline constexpr uint8_t kBlockStarted = 1;

void MarkBlockStart(EditorContext& t);
void MarkBlockEnd(EditorContext& t);
void PasteBlock(EditorContext& t);

// Shift with an arrow: `rows` and `channels` are -1, 0 or 1.
void ExtendSelection(EditorContext& t, int rows, int channels);
// Del on an open selection: its cells cleared; false (nothing done) when none is open.
bool ClearSelection(EditorContext& t);
// Alt-B: the plain arrows extend the selection until Alt-B again or another key.
void ToggleArrowsSelect(EditorContext& t);

// Whether the pattern view draws `row`, `channel` of the current pattern as part of the block:
// the start corner after F2, the rectangle of a ready block.
bool DrawnInBlock(const EditorState& e, int row, int channel);

// "rows 16-31 of channel 3", "row 5 of channels 1-9": what a block's rectangle covers.
std::string DescribeRows(int firstRow, int lastRow, int firstChannel, int lastChannel);

// One line on the message row, without a beep, left standing until the next key clears it
// (ClearNotice), which it does not take.
void ShowNotice(EditorContext& t, const std::string& text);
void ClearNotice(EditorContext& t);

}  // namespace fennick::editor
