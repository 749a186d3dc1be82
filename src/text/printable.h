// Text that may hold outside data (file names, device descriptions, anything read from a file
// or a server) on its way to a terminal: control characters and bytes that are not UTF-8 must
// never reach the terminal as they are, or a crafted name could retitle the window, clear the
// screen or move the cursor. Every line the program prints outside its own screen goes through
// here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace fennick::text {

// `text` with every C0 control, DEL, C1 control (U+0080..U+009F) and every byte that does not
// start a valid UTF-8 character shown as '?'; valid UTF-8 stays as it is. The result is cut to at
// most `maxBytes` at a character boundary.
std::string Printable(std::string_view text, size_t maxBytes = std::string_view::npos);

// Writes Printable(line) and a line end to `out` (stderr, stdout), and flushes it.
void PrintLine(std::FILE* out, std::string_view line);

}  // namespace fennick::text
