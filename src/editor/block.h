// Block mark and paste: F2 marks the start, F3 the end, F4 pastes.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::editor {

void MarkBlockStart(Tracker& t);
void MarkBlockEnd(Tracker& t);
void PasteBlock(Tracker& t);

}  // namespace fennick::editor
