// The key wait of a page, with live play's frames between the keys.
#include "editor/page.h"

#include <string>

#include "editor/editor_context.h"
#include "editor/live_play.h"
#include "editor/undo_history.h"
#include "widgets/text_window.h"

namespace fennick::editor {

// A waiting key is returned before anything else, so frames reach the page only between keys. The
// interrupt count taken before Idle tells a timer wake-up from a key; several interrupts during
// one wait make a single Frame.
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

void PutText(EditorContext& t, int row, int column, std::string_view text, uint8_t attribute) {
  auto& video = t.Video();
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= platform::VideoMemory::kColumns; ++i) {
    video.Put(row - 1, column - 1 + static_cast<int>(i), {static_cast<uint8_t>(text[i]), attribute});
  }
}

void ClearPage(EditorContext& t) {
  for (int row = 1; row <= platform::VideoMemory::kRows; ++row) {
    PutText(t, row, 1, std::string(platform::VideoMemory::kColumns, ' '), 0x07);
  }
  widgets::HideCursor(t.Con());
}

void CommitPageChange(EditorContext& t) {
  AfterLiveKey(t, false);
  // Closes the change held open so far, which makes it a step, and opens another at once, so the
  // page's next edit again falls inside an open change.
  EndSongChange(t);
  BeginSongChange(t);
}

}  // namespace fennick::editor
