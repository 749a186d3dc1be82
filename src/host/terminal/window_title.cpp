// Composing the window title and the sequences that carry it.
#include "host/terminal/window_title.h"

#include <cstdint>

#include "text/printable.h"

namespace fennick::host {
namespace {

constexpr std::string_view kSaveTitle = "\x1b[22;0t";
constexpr std::string_view kRestoreTitle = "\x1b[23;0t";
// OSC 2 sets the window title; the string ends at BEL.
constexpr std::string_view kSetTitle = "\x1b]2;";
constexpr std::string_view kEndTitle = "\x07";

}  // namespace

std::string ComposeWindowTitle(std::string_view document, bool editMode) {
  std::string title = "fennick";
  if (editMode) title += " [EDIT]";
  std::string text = text::Printable(document, kMaxDocumentBytes);
  if (!text.empty()) title += " \xe2\x80\x94 " + text;  // an em dash
  return title;
}

std::string WindowTitle::Enter() {
  shown_ = false;
  return supported_ ? std::string(kSaveTitle) : std::string();
}

std::string WindowTitle::Show(std::string_view document, bool editMode) {
  if (!supported_) return {};
  std::string title = ComposeWindowTitle(document, editMode);
  if (shown_ && title == title_) return {};
  shown_ = true;
  title_ = title;
  return std::string(kSetTitle) + title + std::string(kEndTitle);
}

std::string WindowTitle::Leave() const {
  if (!supported_) return {};
  return std::string(kSetTitle) + std::string(kEndTitle) + std::string(kRestoreTitle);
}

}  // namespace fennick::host
