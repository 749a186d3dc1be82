// The message line (row 4 of the main screen), and the one rule every message on it follows:
// what went wrong or what was mended, naming the file, with a beep, until a key.
//
// A message is given as values — the program's own words (`lead`), the file it is about
// (`name`) and the reasons, in the words of whoever refused or mended — never as a line already
// cut to fit. Laid out for a row of `width` columns:
//
//   <lead> <name>: <reason> - press a key                       when it fits one row
//   <lead> <name> (1/3): <first words of the reason> - press a key
//   <lead> (2/3): <the words that follow> - press a key          when it does not
//
// - The reason is always shown whole, over as many lines as it needs, each waiting for its
//   key; a line breaks only between words, so no word or figure is ever cut (a single word
//   longer than a whole line, which no text of the program has, is the only exception).
// - Several reasons (the mends of one load) follow one another, each beginning a new line, all
//   numbered as one series.
// - The name is never dropped: when the row is short it loses characters from its middle
//   ("..."), keeping its start and, where it can, its own file name after the last "/"; it
//   stands on the first line only.
// - `lead` or `name` may be empty; so may `reasons` (the line is then the head and the prompt).
//
// Names and reasons are UTF-8 as they come (paths, texts of the song library); the message line
// shows them in code page 437. Anything that tells the user something on the message line —
// later additions included — goes through ShowMessageAndWait with a Message; a place of another
// width gives its MessagePlace (the instrument maker's prompt line), and a screen that must not
// stop for a key (one that stays live while a song plays) takes the lines from LayOutMessage
// and shows them in turn itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fennick::platform {
class Machine;
}

namespace fennick::widgets {

inline constexpr size_t kMessageWidth = 80;
inline constexpr std::string_view kPressAKey = " - press a key";

struct Message {
  std::string lead;                  // "Cannot save", "Mended", or empty
  std::string name;                  // the file (UTF-8), or empty
  std::vector<std::string> reasons;  // UTF-8, each one whole
};

// Where a message is shown: 1-based column and row, and the width it may use. Where the
// screen has a line of its own for messages that the next key clears anyway (the instrument
// maker's prompt line), `lastLineStands`: the last line is left standing, without a key prompt,
// and the key after it does its usual work; the lines before it, numbered, each wait for a key.
struct MessagePlace {
  int column = 1;
  int row = 4;
  size_t width = kMessageWidth;
  bool lastLineStands = false;
};

// The lines of `message` for a row of `width` columns (code page 437), each ending in
// `keyPrompt`, in the order they are shown.
std::vector<std::string> LayOutMessage(const Message& message, size_t width = kMessageWidth,
                                       std::string_view keyPrompt = kPressAKey);

// Shows the lines of `message` at `place` one after the other: each in white, the first with a
// beep, each waiting for a key (taken whole); the place is blanked before each line and after
// the last (unless it stands).
void ShowMessageAndWait(platform::Machine& m, const Message& message, MessagePlace place = {});

// `name` in at most `room` characters: whole when it fits, otherwise shortened in its middle
// (marked "..."), keeping its start and, when there is room for it, its part after the last "/".
std::string ShortenName(std::string_view name, size_t room);

// `lead` + `name` + `tail` in at most `width` characters, for a place that has one line only
// (the title screen, a standing message): `name` is shortened as ShortenName does; should even
// that not do, the lead is cut from its end. `tail` is never shortened.
std::string FitMessage(std::string_view lead, std::string_view name, std::string_view tail,
                       size_t width = kMessageWidth);

// "39 911 bytes", "1 byte": a size as a save tells it, the thousands apart.
std::string ByteCount(size_t bytes);
// "Saved <name>, 39 911 bytes" in at most `width` characters, the name shortened in its middle.
std::string SavedMessage(std::string_view name, size_t bytes, size_t width = kMessageWidth);

// Blanks the first `width` columns of the message row in the normal colours.
void ClearMessageRow(platform::Machine& m, size_t width = kMessageWidth);
// One white line (code page 437) with a beep that stays until something else is written there:
// for what the program tells without stopping (the sound lost, an autosave that failed). The
// first `width` columns are blanked and the line fitted to them.
void ShowStandingMessage(platform::Machine& m, std::string_view message, size_t width);

}  // namespace fennick::widgets
