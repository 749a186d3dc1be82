// Song tables and the store's release.
#include "song/song.h"

namespace fennick::song {

// Note names are indexed directly by a cell's note number (13 gives C-2); beside them stand the
// start song and the release of all patterns.
const std::array<std::string_view, kNoteCount + 1> NoteNames = {
    "   ", "C-1", "C#1", "D-1", "D#1", "E-1", "F-1", "F#1", "G-1", "G#1", "A-1", "A#1", "B-1",
    "C-2", "C#2", "D-2", "D#2", "E-2", "F-2", "F#2", "G-2", "G#2", "A-2", "A#2", "B-2",
    "C-3", "C#3", "D-3", "D#3", "E-3", "F-3", "F#3", "G-3", "G#3", "A-3", "A#3", "B-3"};

Song EmptySong() {
  Song song;
  song.Instruments.fill(DefaultInstrument);
  song.InstrumentNames.fill(InstrumentName{});
  // The order list names pattern 0, so it must exist.
  song.Patterns.slots[0] = std::make_unique<Pattern>();
  song.Patterns.PatternCount = 1;
  song.OrderList.fill(0);
  song.SongLength = 1;
  song.RestartPosition = 0;
  song.FrameRate = 50;
  return song;
}

void PatternStore::ReleaseAll() {
  for (auto& slot : slots) slot.reset();
  // Reset together with the slots, since Holds goes by this count alone.
  PatternCount = 0;
}

}  // namespace fennick::song
