// Songs for the file-format tests: one with every field filled to its last byte, so a misplaced
// or changed field shows, and a byte image of everything a song holds, to tell "unchanged".
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "song/module_file.h"
#include "song/song.h"

namespace fennick::song_samples {

inline void FillSong(song::Song& s, int patterns, uint8_t seed) {
  for (int i = 0; i < song::kInstrumentCount; ++i) {
    for (int b = 0; b < 11; ++b) s.Instruments[static_cast<size_t>(i)][b] = static_cast<uint8_t>(seed + i * 11 + b);
    auto& name = s.InstrumentNames[static_cast<size_t>(i)];
    name.length = static_cast<uint8_t>((seed + i) % 17);
    for (int c = 0; c < 16; ++c) name.characters[static_cast<size_t>(c)] = static_cast<uint8_t>('A' + (seed + i + c) % 26);
  }
  for (int p = 0; p < 256; ++p) s.OrderList[static_cast<size_t>(p)] = static_cast<uint8_t>((seed + p) % patterns);
  s.Patterns.ReleaseAll();
  for (int p = 0; p < patterns; ++p) {
    s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
    uint8_t* bytes = s.Patterns[p].Bytes();
    for (size_t i = 0; i < song::kPatternBytes; ++i) bytes[i] = static_cast<uint8_t>((seed + p * 7 + i) % 16);
  }
  s.Patterns.PatternCount = static_cast<uint16_t>(patterns);
  s.SongLength = static_cast<uint8_t>(std::min(patterns + 2, 255));
  s.RestartPosition = 1;
  s.FrameRate = static_cast<uint16_t>(60 + seed);
}

// The module image plus what it leaves out (the whole name array and order position 255).
inline std::vector<uint8_t> SongImage(const song::Song& s) {
  std::vector<uint8_t> image = song::WriteModule(s);
  const auto* names = reinterpret_cast<const uint8_t*>(s.InstrumentNames.data());
  image.insert(image.end(), names, names + song::kNameArrayBytes);
  image.push_back(s.OrderList[255]);
  return image;
}

}  // namespace fennick::song_samples
