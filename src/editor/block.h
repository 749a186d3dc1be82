// Block mark and paste: F2 marks the start, F3 the end, F4 pastes.
#pragma once

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

void MarkBlockStart(EditorContext& t);
void MarkBlockEnd(EditorContext& t);
void PasteBlock(EditorContext& t);

}  // namespace fennick::editor
