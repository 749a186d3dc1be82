// The terminal window's title while the program holds the terminal: its name, a mark while edit
// mode is on (at 80 x 25 and 80 x 24 there is no room around the screen for the border colour
// that shows it), and what the program says of its document ("song.fnk *": the file and a mark
// for unsaved changes). The window's own title is saved on the terminal's title stack when the
// program takes the terminal and put back when it leaves.
#pragma once

#include <string>
#include <string_view>

namespace fennick::host {

// "fennick", "fennick [EDIT]", "fennick — song.fnk *", "fennick [EDIT] — song.fnk *". The
// document text is UTF-8; control characters and bytes that are not UTF-8 become '?' (a file
// name must not be able to end the title and send the terminal something else), and it is cut
// to at most kMaxDocumentBytes at a character boundary.
std::string ComposeWindowTitle(std::string_view document, bool editMode);
constexpr size_t kMaxDocumentBytes = 200;

// The bytes that set, save and restore the title, for a terminal that takes xterm's title
// sequences. A terminal that does not gets nothing (every call returns "").
class WindowTitle {
 public:
  explicit WindowTitle(bool supported = false) : supported_(supported) {}

  bool Supported() const { return supported_; }
  // Saves the window's title and icon name (XTWINOPS 22); the next Show sends its title even if
  // it is the one shown before (after a stop and continue).
  std::string Enter();
  // Sets the title for this document and mode; "" when that title is already shown.
  std::string Show(std::string_view document, bool editMode);
  // Puts the saved title back (XTWINOPS 23). An empty title is set first, so that a terminal
  // without the title stack does not keep showing the program's title after it has ended. The
  // same bytes whatever was shown, so that they can be prepared for the signal handlers.
  std::string Leave() const;

 private:
  bool supported_;
  bool shown_ = false;
  std::string title_;
};

}  // namespace fennick::host
