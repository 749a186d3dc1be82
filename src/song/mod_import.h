// Import of the patterns and order list of a 31-sample Amiga MOD of 4 or 8 channels.
//
//   950   song length          951  ignored          952  order list, 128 entries
//   1080  signature: "M.K." or "FLT4" (4 channels), "8CHN" or "FLT8" (8 channels)
//   1084  patterns 0, 1, ...: 64 rows of C cells of 4 bytes b0 b1 b2 b3
//         period (b0 & 0Fh) x 256 + b1, sample (b0 & F0h) | b2 >> 4, effect b2 & 0Fh, parameter b3
//
// "FLT8" stores each 8-channel pattern k as two 4-channel patterns, 2k (channels 1-4) and 2k + 1
// (channels 5-8), and its order entries name the 4-channel ones: entry e plays pattern e div 2.
//
// Sample headers and sample data are not read; the song's own instruments stand in for the
// samples of the same numbers.
//
// As with module files, reading is split from applying: ReadAmigaMod checks the whole file and
// converts every pattern the order list needs before anything of the song changes, and
// ApplyAmigaMod cannot fail.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "song/format_result.h"
#include "song/song.h"

namespace fennick::song {

inline constexpr size_t kModHeaderSize = 1084;
inline constexpr size_t kModOrderPositions = 128;
// What a file with a signature other than the four is refused with.
inline constexpr char kBadModFormat[] = "Bad file format!";
// The most of a MOD file the import reads: the header and 256 patterns of 8 channels. The
// samples that follow the patterns are never needed.
inline constexpr size_t kLargestModPrefix = kModHeaderSize + 256 * 64 * 8 * 4;

struct AmigaModContents {
  int channels = 4;
  uint8_t songLength = 1;  // 1..128: above 128 already taken as 128
  std::array<uint8_t, kModOrderPositions> orders{};  // pattern numbers (FLT8: the file's entry div 2)
  // Patterns 0..n-1, n being 1 + the highest order entry the song length plays, converted.
  std::vector<std::unique_ptr<Pattern>> patterns;
  // What was mended or left out, one sentence each, for the user.
  std::vector<std::string> warnings;
};

// The reason is exactly kBadModFormat for a signature that is none of the four.
using AmigaModReadResult = FormatResult<AmigaModContents>;

// Checks a whole file image and converts its cells:
//   note        the index 1..36 of the period in the note table (856 for C-1 ... 113 for B-3),
//               0 when no entry equals it
//   instrument  the sample number, 0 above 31
//   effect Eh   becomes effect 0 with parameter 00
//   effect Ch   parameter p becomes min(p x 15 / 10, 64), rounded down
//   others      effect and parameter unchanged
// Channels beyond the file's stay empty.
AmigaModReadResult ReadAmigaMod(std::span<const uint8_t> bytes);

// Replaces every pattern, SongLength and order positions 0..127. The instruments, their names,
// RestartPosition, FrameRate and order positions 128..255 stay as they were.
void ApplyAmigaMod(AmigaModContents&& contents, Song& song);

// Both steps: the song changes only when the whole file is good.
struct AmigaModImported {
  int channels = 0;
  std::vector<std::string> warnings;
};
using AmigaModImport = FormatResult<AmigaModImported>;
AmigaModImport ImportAmigaMod(std::span<const uint8_t> bytes, Song& song);

}  // namespace fennick::song
