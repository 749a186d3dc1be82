// The module file: an almost raw image of the song. Version 1 is written; version 1, version 0
// and the older layout without a signature are read.
//
// Reading is split in two so that a file is taken in and checked completely before anything of
// the song in memory changes: ReadModule parses a byte span into ModuleContents (or says why it
// cannot), ApplyModule then moves the contents into a Song and cannot fail.
//
//   version 1   "FnKt" 01, 31 instruments (341 bytes), 496 name bytes, orders 0..254,
//               PatternCount (16 bits), SongLength, RestartPosition, FrameRate (16 bits),
//               patterns: 1103 + 2880 x PatternCount bytes; then, only when names 30 and 31
//               hold more than those 496 bytes keep, the names block: "FnKn", name 30, name 31
//               (each a length byte and 16 characters, 38 bytes in all)
//   version 0   "FnKt" 00, 15 instruments, 256 name bytes, the same header fields, patterns:
//               687 + 2880 x PatternCount bytes
//   headerless  sixteen groups of an instrument and a 256-byte name block (the last block
//               stands), orders, PatternCount, SongLength, RestartPosition, no FrameRate,
//               patterns: 4531 + 2880 x PatternCount bytes
// Numbers are little-endian. The 496 name bytes end after the length byte and first two
// characters of name 30; the names block carries the rest, and readers of the layout alone stop
// before it. Other bytes after the last pattern are ignored (in version 1 with a note).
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

inline constexpr size_t kModuleHeaderSize = 1103;
inline constexpr size_t kVersion0HeaderSize = 687;
inline constexpr size_t kHeaderlessHeaderSize = 4531;
inline constexpr size_t kPatternBytes = sizeof(Pattern);
inline constexpr size_t kNameArrayBytes = sizeof(InstrumentName) * kInstrumentCount;  // 527
inline constexpr size_t kStoredOrderPositions = 255;
inline constexpr size_t kNamesBlockSize = 4 + 2 * sizeof(InstrumentName);  // 38
// The most a module of any layout can hold; a reader never needs more of a file than this.
inline constexpr size_t kLargestModuleBytes = kHeaderlessHeaderSize + kPatternBytes * kMaxPatterns;

enum class ModuleLayout : uint8_t { Version1, Version0, Headerless };

// Everything a module file holds, checked, with the mending a load does already worked out.
struct ModuleContents {
  ModuleLayout layout = ModuleLayout::Version1;
  int instrumentCount = 0;  // instruments 1..n the file holds: 31, 15 or 16
  std::array<Instrument, kInstrumentCount> instruments{};
  size_t nameBytes = 0;     // leading bytes of the 527-byte name array it holds: 496 or 256
  std::array<uint8_t, kNameArrayBytes> names{};
  // Names 30 and 31 whole, from the names block of a version 1 file that has one.
  bool hasLastNames = false;
  std::array<InstrumentName, 2> lastNames{};
  std::array<uint8_t, kStoredOrderPositions> orders{};
  uint16_t storedPatternCount = 0;
  uint8_t songLength = 1;   // already raised to 1 when the file holds 0
  uint8_t restartPosition = 0;
  bool hasFrameRate = false;
  uint16_t frameRate = 0;   // as stored, taken as UsableFrameRate gives it (with a note when changed)
  // The stored patterns, then empty ones for played order entries beyond them.
  std::vector<std::unique_ptr<Pattern>> patterns;
  // What was mended or is unusual, one sentence each, for the user.
  std::vector<std::string> warnings;
};

using ModuleReadResult = FormatResult<ModuleContents>;

// Parses and checks a whole file image.
ModuleReadResult ReadModule(std::span<const uint8_t> bytes);

// Puts the contents into the song as a module load does: every pattern is replaced; instruments
// 1..n, the stored prefix of the name array, order positions 0..254, PatternCount, SongLength,
// RestartPosition and (when stored) FrameRate take the file's values, names 30 and 31 those of
// the names block when there is one; everything else the layout does not hold (instruments
// beyond n, the rest of the names, order position 255, FrameRate of the headerless layout)
// stays as it was.
void ApplyModule(ModuleContents&& contents, Song& song);

// Both steps: the song changes only when the whole file is good. `hasFrameRate` says whether the
// song took the file's frame rate (the headerless layout has none).
struct ModuleLoaded {
  bool hasFrameRate = false;
  std::vector<std::string> warnings;
};
FormatResult<ModuleLoaded> LoadModule(std::span<const uint8_t> bytes, Song& song);

// Whether names 30 and 31 hold more than the 496 name bytes keep: name 30 a character other
// than a blank beyond its first two, or name 31 one at all.
bool NeedsNamesBlock(const Song& song);

// The version 1 image of the song: 1103 + 2880 x PatternCount bytes, and the 38-byte names
// block after them when NeedsNamesBlock.
std::vector<uint8_t> WriteModule(const Song& song);

}  // namespace fennick::song
