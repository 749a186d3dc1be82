// The key wait of a page, with live play's frames between the keys.
#include "editor/page.h"

#include "editor/editor_context.h"
#include "editor/live_play.h"

namespace fennick::editor {

platform::KeyEvent ReadPageKey(EditorContext& t, Page& page) {
  auto& keys = t.Keys();
  for (;;) {
    if (keys.KeyWaiting()) return keys.ReadKey();
    const uint64_t before = t.machine.InterruptsTaken();
    // Ends at the next timer interrupt or key, whichever comes first.
    t.machine.Idle(platform::kForever, true);
    if (LivePlaying(t) && t.machine.InterruptsTaken() != before) page.Frame();
  }
}

void RunPage(EditorContext& t, Page& page) {
  page.Draw();
  while (page.Key(ReadPageKey(t, page))) {
  }
}

}  // namespace fennick::editor
