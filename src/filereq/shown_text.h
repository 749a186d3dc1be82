// What the requester's screen shows of a name or a path: Linux names are bytes (UTF-8 as a
// rule), the screen is code page 437, one cell per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fennick::filereq {

// Shown where a character cannot be: a control code, a character code page 437 lacks, or a
// byte that is not UTF-8. The entry keeps its real bytes; only the screen shows this.
inline constexpr char kSubstitute = '?';
// The marks of a cut text: at the end of a name that goes on ("»"), at the start of a path
// whose end is shown ("«").
inline constexpr char kCutAtEnd = static_cast<char>(0xAF);
inline constexpr char kCutAtStart = static_cast<char>(0xAE);

// The code page 437 text for the bytes of a name, one byte per character shown.
std::string ScreenText(std::string_view name);
// Shown text in at most `width` cells: longer text keeps its start and ends in the mark.
std::string FitKeepingStart(std::string_view shown, size_t width);
// Shown text in at most `width` cells: longer text keeps its end after the mark.
std::string FitKeepingEnd(std::string_view shown, size_t width);
// A file size in at most 10 characters: the bytes, or beyond ten digits whole kilobytes,
// megabytes, ... with their letter.
std::string SizeText(uint64_t size);

}  // namespace fennick::filereq
