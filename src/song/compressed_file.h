// The compressed song file: written only, never read back. It holds the patterns the song's
// positions play, the instruments their switched-on channels use (renumbered 1..I in ascending
// order), and every cell of a switched-on channel packed into one to three bytes.
//
//   0   "CFNK"            4   format word 3        6   channel mask: bit 15-k for channel k on
//   8   order table offset, 20 + 11 x I            10  SongLength   11  0
//   12  offset of the pattern data position 0 plays                14  0  15  7  16  0  17  0
//   18  RestartPosition   19  FrameRate, low 8 bits
//   20  I instruments of 11 bytes; the order table, one 16-bit offset per song position; the
//       patterns in ascending order of their numbers in the song, one after another.
//
// A pattern is 64 rows of one packed cell per switched-on channel, channels in ascending order.
// With N the note, S the new instrument number, E the effect and Pb the parameter byte:
//
//   E and Pb 0, S 0      N                                              1 byte
//   E and Pb 0, S set    40h | N, S                                     2 bytes
//   N and S 0            F0h | E, Pb                                    2 bytes
//   otherwise            80h | N x 2 | S bit 4, Pb, (S & 0Fh) x 16 | E  3 bytes
//
// Each channel remembers its last instrument from the start of every pattern; a cell with a
// note and that same instrument leaves the instrument out.
//
// A cell value beyond its range, which only a damaged module file holds, is written as the
// replay plays it: a note above 36, an instrument above 31 and an effect above 15 (with its
// parameter) count as none, and the parameter byte is the low 8 bits of high nibble x 16 + low
// nibble. An order entry naming a pattern the song does not have is written
// as an empty pattern, as it plays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "song/format_result.h"
#include "song/song.h"

namespace fennick::song {

// The writer's buffer, and so the largest file it writes.
inline constexpr size_t kCompressedBufferSize = 65527;
inline constexpr size_t kCompressedHeaderSize = 20;

using ChannelSwitches = std::array<bool, kChannels>;
inline constexpr ChannelSwitches kAllChannelsOn{true, true, true, true, true, true, true, true, true};

struct CompressedImage {
  std::vector<uint8_t> bytes;  // the whole file; empty when refused
  size_t size = 0;             // the compressed size, also when refused
};
using CompressedWriteResult = FormatResult<CompressedImage>;

// The file's bytes for the song with the given channels switched on. A song whose file would
// exceed kCompressedBufferSize is refused (TooLarge) with its size.
CompressedWriteResult WriteCompressed(const Song& song, const ChannelSwitches& channelOn = kAllChannelsOn);

}  // namespace fennick::song
