// The pattern view: nineteen rows of the WorkPattern around the cursor row, which always stands
// on screen row 16 in inverse colours. A row step scrolls the other lines by copies within video
// memory and draws only three lines.
#pragma once

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

constexpr int kCursorScreenRow = 16;
constexpr int kFirstViewRow = 7;
constexpr int kLastViewRow = 25;

// All nineteen lines of the view centred on `row` (0..63), then the edit cursor.
void RedrawPatternView(EditorContext& t, int row);
// Pattern row `row` in the normal form on screen row `screenRow` (7..25).
void DrawPatternRow(EditorContext& t, int row, int screenRow);
// Pattern row `row` in the cursor form on screen row 16, then the edit cursor.
void DrawCursorRow(EditorContext& t, int row);
// The frame without a pattern row, above row 0 and below row 63.
void DrawEmptyRow(EditorContext& t, int screenRow);
// One row down or up, wrapping between rows 63 and 0 with a full redraw.
void RowDown(EditorContext& t);
void RowUp(EditorContext& t);

}  // namespace fennick::editor
