// The message line (row 4 of the main screen): one line for what went wrong or what was mended,
// with a beep, until the next key. Every message fits its row: a file name too long for it is
// shortened in its middle, and the reason and "press a key" always show whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fennick::platform {
class Machine;
}

namespace fennick::widgets {

inline constexpr size_t kMessageWidth = 79;

// `lead` + `name` + `tail` in at most `width` characters: when the whole does not fit, `name`
// loses characters from its middle (marked "..."); should even that not do, the lead is cut from
// its end. `tail` is never shortened.
std::string FitMessage(std::string_view lead, std::string_view name, std::string_view tail,
                       size_t width = kMessageWidth);

// "39 911 bytes", "1 byte": a size as a save tells it, the thousands apart.
std::string ByteCount(size_t bytes);
// "Saved <name>, 39 911 bytes" in at most `width` characters, the name shortened in its middle.
std::string SavedMessage(std::string_view name, size_t bytes, size_t width = kMessageWidth);

// Blanks the first `width` columns of the message row in the normal colours.
void ClearMessageRow(platform::Machine& m, size_t width = kMessageWidth);
// One white line (code page 437, fitted to the row) with a beep; waits for a key, taken whole,
// then clears the row.
void ShowMessageAndWait(platform::Machine& m, std::string_view message);
// One white line (code page 437) with a beep that stays until something else is written there:
// for what the program tells without stopping (the sound lost, an autosave that failed). The
// first `width` columns are blanked and the line fitted to them.
void ShowStandingMessage(platform::Machine& m, std::string_view message, size_t width);
// Several lines one after the other, each numbered "(k/n)" after `lead` when there are more than
// one, each waiting for its key: "Mended (1/2): song length 0 raised to 1 - press a key".
void ShowMessagesAndWait(platform::Machine& m, std::string_view lead,
                         const std::vector<std::string>& lines);

}  // namespace fennick::widgets
