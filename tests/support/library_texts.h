// What the song library says: files that its loaders refuse or mend — made here, the bad
// modules of tests/data, and the bad MODs of the corpus beside the project when it is there —
// each with the reasons the loaders give for it, collected by running them. Tests of the
// message line take their texts from here, so they follow the library's words as they change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fennick::testing {

enum class FileKind { Song, Mod, Instrument };

struct LibraryText {
  std::string what;  // the case, for a failing test's message
  FileKind kind = FileKind::Song;
  // The file's bytes; or, when `special` is set, a file no bytes make: "missing", "directory",
  // "fifo", or an existing path such as "/dev/zero".
  std::vector<uint8_t> bytes;
  std::string special;
  bool refused = false;
  std::vector<std::string> reasons;  // the refusal, or each thing mended
};

// Puts the case's file at `path` (nothing for "missing") and returns the path it is to be
// loaded from: `path`, or the existing file the case names.
std::string PlaceFile(const LibraryText& c, const std::string& path);

// Every case the loaders refuse or mend, with what they said. Song and MOD files go through the
// shell's loaders (the frame-rate mend and "cannot read" included), instrument files through
// the instrument reader.
std::vector<LibraryText> SongLibraryTexts();

// The compressed writer's refusal of a song too large for its form.
std::string CompressedRefusal();

}  // namespace fennick::testing
