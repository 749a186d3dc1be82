// libFuzzer target for the module reader: any bytes are either refused with a reason or give
// contents that apply to a song, write back out without fault and read back to the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "song/module_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fennick::song;
  ModuleReadResult r = ReadModule(std::span<const uint8_t>(data, size));
  if (!r.Ok()) {
    if (r.reason.empty()) std::abort();
    return 0;
  }
  const size_t patterns = r.contents.patterns.size();
  if (patterns == 0 || patterns > 256 || r.contents.songLength == 0) std::abort();
  Song song;
  ApplyModule(std::move(r.contents), song);
  for (int pos = 0; pos < song.SongLength; ++pos) {
    if (!song.Patterns.Holds(song.OrderList[static_cast<size_t>(pos)])) std::abort();
  }
  const std::vector<uint8_t> image = WriteModule(song);
  if (image.size() != kModuleHeaderSize + kPatternBytes * patterns + (NeedsNamesBlock(song) ? kNamesBlockSize : 0)) {
    std::abort();
  }
  // What was written reads back as it is, the names block included.
  ModuleReadResult again = ReadModule(image);
  if (!again.Ok()) std::abort();
  Song back;
  ApplyModule(std::move(again.contents), back);
  if (WriteModule(back) != image) std::abort();
  return 0;
}
