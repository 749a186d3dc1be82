// A page: a screen that shows playback while it waits for keys (the main screen, and any page
// beside it such as an order list or an instrument list). During live play the song runs from
// the timer interrupt, which never draws; a page is handed the frames as events beside its keys
// and draws what it shows of playback itself, when it is safe to (between keys).
//
// Screens that only wait for input (the file requester, the quit prompt, the text-entry prompts,
// the dialogs) need none of this: they read keys as they always did, the song goes on under
// them, and the page below draws again once they close.
#pragma once

#include "platform/keys.h"

namespace fennick::editor {

struct EditorContext;

class Page {
 public:
  virtual ~Page() = default;
  // Draws the whole page: when it opens, and after a screen over it has closed.
  virtual void Draw() = 0;
  // One key; false when the page is to close.
  virtual bool Key(platform::KeyEvent key) = 0;
  // Live play has moved on by one or more frames since the page last looked: show it (the play
  // clock, the playing row, ...). Not called while nothing plays live.
  virtual void Frame() = 0;
};

// Waits for a key, giving `page` a Frame each time live play moves on meanwhile.
platform::KeyEvent ReadPageKey(EditorContext& t, Page& page);
// Draws `page`, then hands it keys (and frames) until its Key returns false.
void RunPage(EditorContext& t, Page& page);

}  // namespace fennick::editor
