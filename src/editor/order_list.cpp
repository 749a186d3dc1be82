// Order list editing (not available yet).
#include "editor/order_list.h"

#include "shell/tracker.h"

namespace fennick::editor {

void EditOrderList(Tracker&) {}
void EnterSongLength(Tracker&) {}
void EnterRestartPosition(Tracker&) {}
void NextSongPosition(Tracker&) {}
void PreviousSongPosition(Tracker&) {}

}  // namespace fennick::editor
