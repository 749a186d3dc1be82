// Reading messages line by line.
#include "support/message_lines.h"

#include <regex>

namespace fennick::testing {

namespace {

// Drops blanks only. A row of nothing but blanks becomes empty, which ReadMessageLines takes as
// the end of the message.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "(k/n)" in a line: its position and length, and k and n; npos when there is none.
struct Numbering {
  // The defaults make a line without numbering count as 1 of 1, and so as the last line.
  size_t at = std::string::npos;
  size_t length = 0;
  int k = 1;
  int n = 1;
};

Numbering FindNumbering(const std::string& line) {
  static const std::regex numbering(R"(\((\d+)/(\d+)\))");
  std::smatch m;
  Numbering found;
  if (std::regex_search(line, m, numbering)) {
    found.at = static_cast<size_t>(m.position(0));
    found.length = static_cast<size_t>(m.length(0));
    found.k = std::stoi(m[1]);
    found.n = std::stoi(m[2]);
  }
  return found;
}

}  // namespace

std::vector<std::string> ReadMessageLines(Harness& h, int row, int from, int to, bool lastStands) {
  std::vector<std::string> lines;
  // The bound ends the loop even if the row never clears and no last number comes.
  for (int guard = 0; guard < 64; ++guard) {
    const std::string line = TrimRight(h.Text(row, from, to));
    if (line.empty()) break;
    lines.push_back(line);
    const Numbering n = FindNumbering(line);
    const bool last = n.k >= n.n;
    // No key is typed here, because it would go to the prompt that is still standing.
    if (last && lastStands) break;
    // Run returns once the program waits again, so the next pass reads the line that the key
    // brought up.
    h.Key(' ').Run();
    if (last) break;
  }
  return lines;
}

MessageParts TakeApart(const std::vector<std::string>& lines, std::string_view lead, std::string_view prompt) {
  MessageParts parts;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!prompt.empty()) {
      // The size test comes first so that the subtraction cannot wrap on a line shorter than the
      // prompt.
      if (line.size() >= prompt.size() && line.compare(line.size() - prompt.size(), prompt.size(), prompt) == 0) {
        line.erase(line.size() - prompt.size());
      } else {
        parts.promptOnEveryLine = false;
      }
    }
    std::string head;
    std::string chunk;
    const Numbering n = FindNumbering(line);
    // "Mended a.fnk (1/3): song length 0" gives the head "Mended a.fnk" and the chunk "song length
    // 0".
    if (n.at != std::string::npos) {
      head = TrimRight(line.substr(0, n.at));
      const std::string rest = line.substr(n.at + n.length);
      if (rest.rfind(": ", 0) == 0) chunk = rest.substr(2);
    } else {
      // The search starts after the lead, so a colon inside the lead does not split the line. With
      // no ": " at all, the whole line is head and the chunk stays empty.
      const size_t colon = line.find(": ", lead.size());
      head = line.substr(0, colon);
      if (colon != std::string::npos) chunk = line.substr(colon + 2);
    }
    if (i == 0) parts.head = head;
    // Empty chunks are kept too, so chunk i belongs to line i.
    parts.chunks.push_back(chunk);
    if (chunk.empty()) continue;
    if (!parts.words.empty()) parts.words += ' ';
    parts.words += chunk;
  }
  return parts;
}

// "/home/me.../song.fnk" passes for "/home/me/music/songs/song.fnk": the front and back match, and
// "song.fnk" is there whole.
bool ShowsName(std::string_view shown, std::string_view name, size_t wholeBase) {
  if (shown == name) return true;
  const size_t dots = shown.find("...");
  if (dots == std::string_view::npos || dots < 2) return false;
  const std::string_view front = shown.substr(0, dots);
  const std::string_view back = shown.substr(dots + 3);
  if (name.substr(0, front.size()) != front) return false;
  if (back.size() > name.size() || name.substr(name.size() - back.size()) != back) return false;
  const size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return base.size() > wholeBase || shown.find(base) != std::string_view::npos;
}

bool ChunksFollowReasons(const std::vector<std::string>& chunks, const std::vector<std::string>& reasons) {
  size_t next = 0;
  if (next < chunks.size() && chunks[next].empty()) ++next;
  for (const std::string& reason : reasons) {
    std::string gathered;
    // Lines are gathered until they are as long as the reason. A line that runs on into the next
    // reason overshoots and fails the comparison, as does a word broken across lines, because a
    // blank is put between chunks.
    while (next < chunks.size() && gathered.size() < reason.size()) {
      if (chunks[next].empty()) return false;
      gathered += (gathered.empty() ? "" : " ") + chunks[next++];
    }
    if (gathered != reason) return false;
  }
  // Words left over after the last reason also fail.
  return next == chunks.size();
}

std::string Joined(const std::vector<std::string>& reasons) {
  std::string text;
  for (const std::string& r : reasons) {
    // An empty reason is skipped so that it leaves no double blank.
    if (r.empty()) continue;
    if (!text.empty()) text += ' ';
    text += r;
  }
  return text;
}

}  // namespace fennick::testing
