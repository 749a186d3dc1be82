// The module file: an almost raw image of the song. Version 1 is written; versions 0 and 1 and a
// layout without signature are read.
#pragma once

#include <cstdint>
#include <vector>

#include "song/song.h"

namespace fennick::song {

inline constexpr size_t kModuleHeaderSize = 1103;
inline constexpr size_t kPatternBytes = sizeof(Pattern);

// The version 1 image of the song: signature, version, 31 instruments, the first 496 bytes of
// the name records, order positions 0..254, PatternCount, SongLength, RestartPosition,
// FrameRate, then every pattern. 1103 + 2880 x PatternCount bytes.
std::vector<uint8_t> WriteModule(const Song& song);

}  // namespace fennick::song
