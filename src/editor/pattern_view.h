// The pattern view: nineteen rows of the WorkPattern around the cursor row (screen row 16).
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::editor {

void RedrawPatternView(Tracker& t, int row);
void RowDown(Tracker& t);
void RowUp(Tracker& t);

}  // namespace fennick::editor
