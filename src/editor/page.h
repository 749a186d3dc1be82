// A page: a screen that shows playback while it waits for keys (the main screen, and any page
// beside it such as an order list or an instrument list). During live play the song runs from
// the timer interrupt, which never draws; a page is handed the frames as events beside its keys
// and draws what it shows of playback itself, when it is safe to (between keys).
//
// Screens that only wait for input (the file requester, the quit prompt, the text-entry prompts,
// the dialogs) need none of this: they read keys as they always did, the song goes on under
// them, and the page below draws again once they close.
#pragma once

#include <cstdint>
#include <string_view>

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

// Drawing for pages, straight into video memory (the console's position and colours stay):
// `text` (code page 437) from 1-based `row`, `column`, cut at column 80.
void PutText(EditorContext& t, int row, int column, std::string_view text, uint8_t attribute);
// Every cell blank in light grey on black, the hardware cursor hidden.
void ClearPage(EditorContext& t);

// A page's change to the song is a step of its own in the history (the key that opened the page
// holds a change open around the whole visit), and live play hears it at once.
void CommitPageChange(EditorContext& t);

}  // namespace fennick::editor
