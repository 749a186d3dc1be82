// libFuzzer target for the Amiga MOD import: any bytes are either refused with a reason, leaving
// the song exactly as it was, or give a song whose played positions all have patterns, whose
// cells are in range, and that writes out as a module.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "song/mod_import.h"
#include "song/module_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fennick::song;
  Song song;
  song.Patterns.slots[0] = std::make_unique<Pattern>();
  song.Patterns.PatternCount = 1;
  song.OrderList.fill(0);
  song.OrderList[200] = 7;
  song.InstrumentNames[3].length = 5;
  const std::vector<uint8_t> before = WriteModule(song);

  const AmigaModImport outcome = ImportAmigaMod(std::span<const uint8_t>(data, size), song);
  if (!outcome.Ok()) {
    if (outcome.reason.empty() || WriteModule(song) != before) std::abort();
    return 0;
  }
  if (outcome.contents.channels != 4 && outcome.contents.channels != 8) std::abort();
  if (song.SongLength < 1 || song.SongLength > 128 || song.PatternCount() < 1) std::abort();
  for (int pos = 0; pos < song.SongLength; ++pos) {
    if (!song.Patterns.Holds(song.OrderList[static_cast<size_t>(pos)])) std::abort();
  }
  for (int p = 0; p < song.PatternCount(); ++p) {
    for (int row = 0; row < kRows; ++row) {
      for (int k = 0; k < kChannels; ++k) {
        const PatternCell& cell = song.Patterns[p].At(row, k);
        if (!CellInRange(cell) || (k >= outcome.contents.channels && !cell.Empty())) std::abort();
      }
    }
  }
  if (song.OrderList[200] != 7 || song.InstrumentNames[3].length != 5) std::abort();
  if (WriteModule(song).size() !=
      kModuleHeaderSize + kPatternBytes * song.PatternCount() + (NeedsNamesBlock(song) ? kNamesBlockSize : 0)) {
    std::abort();
  }
  return 0;
}
