// The message line.
#include "widgets/message_line.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace fennick::widgets {

namespace {

constexpr int kMessageRow = 4;
constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kColon = ": ";
// A name is not shortened below this ("/tmp/a.../x.fnk" still says which file), nor below what
// keeps its own file name whole, as long as that takes at most half the row...
constexpr size_t kShortestName = 16;
// ...and, on the first of several lines, leaves a quarter of the row (up to this much) to the
// words beside it when the first reason cannot stand there whole.
constexpr size_t kFirstLineReason = 20;

size_t Less(size_t a, size_t b) { return a > b ? a - b : 0; }

// `a` and `b` with one blank between them when both are there.
std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + " " + std::string(b);
}

std::string Numbering(size_t k, size_t n, bool afterHead) {
  return std::string(afterHead ? " (" : "(") + std::to_string(k) + "/" + std::to_string(n) + ")";
}

size_t Digits(size_t n) { return std::to_string(n).size(); }

size_t ShortestName(std::string_view name, size_t width) {
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string_view::npos ? name.size() : name.size() - slash;
  const size_t keepsBase = base + 2 + kEllipsis.size();  // two characters of the start, "...", "/base"
  return std::min(name.size(), std::max(kShortestName, keepsBase <= width / 2 ? keepsBase : 0));
}

std::string Compose(std::string_view head, std::string_view chunk, std::string_view prompt) {
  std::string line(head);
  if (!chunk.empty()) {
    if (!line.empty()) line += kColon;
    line += chunk;
  }
  line += prompt;
  return line;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The words of the reasons on lines of `room` columns (`firstRoom` for the first line), each
// reason from the start of a line; the first line may stay empty when not even one word fits
// it beside the name.
std::vector<std::string> Flow(const std::vector<std::string>& reasons, size_t firstRoom, size_t room) {
  std::vector<std::string> lines(1);
  bool first = true;
  for (const std::string& reason : reasons) {
    if (!first) lines.emplace_back();
    first = false;
    for (std::string word : Words(reason)) {
      std::string& line = lines.back();
      const size_t roomHere = lines.size() == 1 ? firstRoom : room;
      if ((line.empty() ? 0 : line.size() + 1) + word.size() <= roomHere) {
        if (!line.empty()) line += ' ';
        line += word;
        continue;
      }
      if (!line.empty() || lines.size() == 1) lines.emplace_back();
      // Only a word longer than a whole line is ever broken.
      while (word.size() > room) {
        lines.back() = word.substr(0, room);
        word.erase(0, room);
        lines.emplace_back();
      }
      lines.back() = word;
    }
  }
  return lines;
}

// Several lines: the name (shortened as need be) on the first, the lead and the numbering on all.
std::vector<std::string> LayOutLines(const std::string& lead, const std::string& name,
                                     const std::vector<std::string>& reasons, size_t width,
                                     std::string_view prompt) {
  for (size_t digits = 1;; ++digits) {
    const size_t numbering = 2 * digits + 3;  // "(k/n)"
    const bool firstHasHead = !lead.empty() || !name.empty();
    const size_t headFixed = lead.size() + (!lead.empty() && !name.empty() ? 1 : 0) + numbering +
                             (firstHasHead ? 1 : 0) + prompt.size();
    const size_t forNameAndWords = Less(width, headFixed + kColon.size());
    // The name whole when it leaves room for words; shortened so that the first reason stands
    // whole beside it when that is possible; otherwise to leave a part of the row to the words.
    const size_t shortest = ShortestName(name, width);
    const size_t firstReason = reasons.empty() ? 0 : reasons[0].size();
    const size_t forWords = std::min(kFirstLineReason, width / 4);
    size_t nameRoom = name.size();
    if (name.size() + firstReason <= forNameAndWords) {
      nameRoom = name.size();
    } else if (firstReason + shortest <= forNameAndWords) {
      nameRoom = forNameAndWords - firstReason;
    } else if (name.size() + forWords > forNameAndWords) {
      nameRoom = std::max(Less(forNameAndWords, forWords), shortest);
    }
    nameRoom = std::min(nameRoom, Less(width, headFixed));  // the head and the prompt always fit
    const std::string head = Join(lead, ShortenName(name, nameRoom));
    const size_t firstRoom = Less(width, head.size() + numbering + (firstHasHead ? 1 : 0) + kColon.size() + prompt.size());
    const size_t room = std::max<size_t>(
        1, Less(width, lead.size() + numbering + (lead.empty() ? 0 : 1) + kColon.size() + prompt.size()));
    const std::vector<std::string> chunks = Flow(reasons, firstRoom, room);
    const size_t n = chunks.size();
    if (Digits(n) > digits) continue;  // the numbering is wider than allowed for
    std::vector<std::string> lines;
    for (size_t k = 0; k < n; ++k) {
      const std::string& h = k == 0 ? head : lead;
      const std::string numbered = n > 1 ? h + Numbering(k + 1, n, !h.empty()) : h;
      lines.push_back(Compose(numbered, chunks[k], prompt));
    }
    return lines;
  }
}

}  // namespace

std::string ShortenName(std::string_view name, size_t room) {
  if (name.size() <= room) return std::string(name);
  if (room <= kEllipsis.size()) return std::string(name.substr(0, room));
  const size_t kept = room - kEllipsis.size();
  // A path keeps its last part (the file's own name, with the "/" before it) and its start.
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string_view::npos ? 0 : name.size() - slash;
  const size_t back = base > 1 && base + 2 <= kept ? base : kept - kept / 2;
  const size_t front = kept - back;
  return std::string(name.substr(0, front)) + std::string(kEllipsis) + std::string(name.substr(name.size() - back));
}

std::vector<std::string> LayOutMessage(const Message& message, size_t width, std::string_view keyPrompt) {
  const std::string lead = platform::Utf8ToCp437(message.lead);
  const std::string name = platform::Utf8ToCp437(message.name);
  std::vector<std::string> reasons;
  for (const std::string& r : message.reasons) reasons.push_back(platform::Utf8ToCp437(r));
  if (reasons.size() <= 1) {
    const std::string reason = reasons.empty() ? std::string() : reasons[0];
    const std::string whole = Compose(Join(lead, name), reason, keyPrompt);
    if (whole.size() <= width) return {whole};
    const size_t nameRoom = Less(width, whole.size() - name.size());
    if (!name.empty() && nameRoom >= ShortestName(name, width)) {
      return {Compose(Join(lead, ShortenName(name, nameRoom)), reason, keyPrompt)};
    }
  }
  return LayOutLines(lead, name, reasons, width, keyPrompt);
}

std::string FitMessage(std::string_view lead, std::string_view name, std::string_view tail, size_t width) {
  if (lead.size() + name.size() + tail.size() <= width) {
    return std::string(lead) + std::string(name) + std::string(tail);
  }
  const size_t fixed = lead.size() + tail.size();
  if (fixed + kEllipsis.size() < width && !name.empty()) {
    return std::string(lead) + ShortenName(name, width - fixed) + std::string(tail);
  }
  // Not even the lead fits beside the tail: the tail (the reason) wins.
  if (tail.size() >= width) return std::string(tail.substr(0, width));
  return std::string(lead.substr(0, width - tail.size())) + std::string(tail);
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

namespace {

void Blank(platform::Machine& m, const MessagePlace& place) {
  m.Con().SetTextColour(7);
  m.Con().SetTextBackground(0);
  m.Con().ConsoleGoto(place.column, place.row);
  m.Con().ConsoleWrite(std::string(place.width, ' '));
}

}  // namespace

void ClearMessageRow(platform::Machine& m, size_t width) { Blank(m, MessagePlace{1, kMessageRow, width}); }

void ShowMessageAndWait(platform::Machine& m, const Message& message, MessagePlace place) {
  const std::vector<std::string> lines =
      LayOutMessage(message, place.width, place.lastLineStands ? std::string_view() : kPressAKey);
  for (size_t i = 0; i < lines.size(); ++i) {
    Blank(m, place);
    m.Con().ConsoleGoto(place.column, place.row);
    m.Con().SetTextColour(15);
    if (i == 0) m.Con().ConsoleWrite('\a');
    m.Con().WriteGlyphs(lines[i]);
    m.Con().SetTextColour(7);
    if (place.lastLineStands && i + 1 == lines.size()) return;
    m.Keys().ReadKey();
  }
  Blank(m, place);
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

}  // namespace fennick::widgets
