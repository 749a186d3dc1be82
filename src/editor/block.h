// Block mark and paste: F2 marks the start, F3 the end, F4 pastes.
#pragma once

#include <cstdint>

namespace fennick::editor {
struct EditorContext;
}

namespace fennick::editor {

// EditorState::BlockState once both ends are marked in order: the block can be pasted.
inline constexpr uint8_t kBlockReady = 2;

void MarkBlockStart(EditorContext& t);
void MarkBlockEnd(EditorContext& t);
void PasteBlock(EditorContext& t);

}  // namespace fennick::editor
