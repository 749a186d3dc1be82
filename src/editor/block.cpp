// Block mark and paste (not available yet).
#include "editor/block.h"

#include "shell/tracker.h"

namespace fennick::editor {

void MarkBlockStart(Tracker&) {}
void MarkBlockEnd(Tracker&) {}
void PasteBlock(Tracker&) {}

}  // namespace fennick::editor
