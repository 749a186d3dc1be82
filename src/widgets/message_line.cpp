// The message line.
#include "widgets/message_line.h"

#include <algorithm>

#include "platform/machine.h"

namespace fennick::widgets {

namespace {

constexpr int kMessageRow = 4;
constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kPressAKey = " - press a key";

}  // namespace

std::string FitMessage(std::string_view lead, std::string_view name, std::string_view tail, size_t width) {
  if (lead.size() + name.size() + tail.size() <= width) {
    return std::string(lead) + std::string(name) + std::string(tail);
  }
  const size_t fixed = lead.size() + tail.size() + kEllipsis.size();
  if (fixed < width && !name.empty()) {
    const size_t room = width - fixed;  // characters of the name that can stay
    // A path keeps its last part (the file's own name) whole when it can, and its start.
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string_view::npos ? 0 : name.size() - slash - 1;
    const size_t back = base > 0 && base + 2 <= room ? base : room - room / 2;
    const size_t front = room - back;
    return std::string(lead) + std::string(name.substr(0, front)) + std::string(kEllipsis) +
           std::string(name.substr(name.size() - back)) + std::string(tail);
  }
  // Not even the lead fits beside the tail: the tail (the reason) wins.
  if (tail.size() >= width) return std::string(tail.substr(0, width));
  const size_t leadRoom = width - tail.size();
  std::string text = std::string(lead.substr(0, leadRoom)) + std::string(tail);
  return text;
}

std::string ByteCount(size_t bytes) {
  const std::string digits = std::to_string(bytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped + (bytes == 1 ? " byte" : " bytes");
}

std::string SavedMessage(std::string_view name, size_t bytes, size_t width) {
  return FitMessage("Saved ", name, ", " + ByteCount(bytes), width);
}

void ClearMessageRow(platform::Machine& m, size_t width) {
  m.Con().SetTextColour(7);
  m.Con().SetTextBackground(0);
  m.Con().ConsoleGoto(1, kMessageRow);
  m.Con().ConsoleWrite(std::string(width, ' '));
}

void ShowMessageAndWait(platform::Machine& m, std::string_view message) {
  ClearMessageRow(m);
  m.Con().ConsoleGoto(1, kMessageRow);
  m.Con().SetTextColour(15);
  m.Con().ConsoleWrite('\a');
  // A message that still runs too long keeps its end, where the reason and the key prompt are.
  if (message.size() > kMessageWidth) message = message.substr(message.size() - kMessageWidth);
  m.Con().WriteGlyphs(message);
  m.Keys().ReadKey();
  ClearMessageRow(m);
}

void ShowStandingMessage(platform::Machine& m, std::string_view message, size_t width) {
  ClearMessageRow(m, width);
  m.Con().ConsoleGoto(1, kMessageRow);
  m.Con().SetTextColour(15);
  m.Con().ConsoleWrite('\a');
  if (message.size() > width) message = message.substr(0, width);
  m.Con().WriteGlyphs(message);
  m.Con().SetTextColour(7);
}

void ShowMessagesAndWait(platform::Machine& m, std::string_view lead, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string head(lead);
    if (lines.size() > 1) head += " (" + std::to_string(i + 1) + "/" + std::to_string(lines.size()) + ")";
    head += ": ";
    ShowMessageAndWait(m, FitMessage(head, lines[i], kPressAKey));
  }
}

}  // namespace fennick::widgets
