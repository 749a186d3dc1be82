// Reading a message as the user does — line after line, a key after each — and taking the
// lines apart again into the head (the lead and the file name) and the words of the reasons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace fennick::testing {

// The lines shown at `row`, columns `from`..`to` (trailing blanks dropped), a key (Space) typed
// after each one that waits for it: on the message line every line; where the last line stands
// (the instrument maker's prompt line), all but the last.
std::vector<std::string> ReadMessageLines(Harness& h, int row = 4, int from = 1, int to = 80,
                                          bool lastStands = false);

struct MessageParts {
  std::string head;                  // the first line before its numbering and ": "
  std::string words;                 // the reason parts of all lines, joined by one blank
  std::vector<std::string> chunks;   // the reason part of each line
  bool promptOnEveryLine = true;
};

// Takes `lines` apart: each line is "<head>[ (k/n)]: <words><prompt>", the head on the first
// line beginning with `lead`. `prompt` is removed from each line's end where it stands.
MessageParts TakeApart(const std::vector<std::string>& lines, std::string_view lead,
                       std::string_view prompt = " - press a key");

// Whether `shown` is `name` or `name` shortened in its middle: a start of at least two
// characters, "...", an end of it; and the part after its last "/" whole when that has at most
// `wholeBase` characters.
bool ShowsName(std::string_view shown, std::string_view name, size_t wholeBase = 20);

// Whether the reason parts of the lines are the reasons, word for word, each reason from the
// start of a line of its own (the first line may hold no words).
bool ChunksFollowReasons(const std::vector<std::string>& chunks, const std::vector<std::string>& reasons);

// The reasons as one text, joined by one blank.
std::string Joined(const std::vector<std::string>& reasons);

}  // namespace fennick::testing
