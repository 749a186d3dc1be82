// Alt-S and Alt-L of the instrument maker: the edited instrument and name (EditBuffer,
// NameBuffer) to a file and back. Neither touches the song.
//
// Save: a name typed on the prompt line (up to 40 characters, used exactly as typed); a name
// ending in ".sbi" in any case writes the 52-byte SBI file, any other our 27-byte file. The file
// is written to a temporary file and renamed over the target, so a failure (one line on the
// prompt line with a beep) leaves any old file as it was. Esc or an empty name writes nothing.
//
// Load: the file is read whole (at most kInstrumentReadLimit bytes are looked at) and checked
// before anything changes; a file that cannot be read, or one too short for its format, is
// refused with one line on the prompt line naming the reason (and the size) and a beep, and
// leaves EditBuffer, NameBuffer and the chip as they were.
#pragma once

#include <cstddef>
#include <string>

#include "platform/keys.h"
#include "song/song.h"

namespace fennick::instruments {

struct InstrumentsContext;

// More than any instrument file holds; the bytes after an instrument file's layout are ignored.
inline constexpr size_t kInstrumentReadLimit = 4096;

void SaveInstrumentFile(InstrumentsContext& t);
void LoadInstrumentFile(InstrumentsContext& t);

// Asks which file to load in the file requester: true with `path` (a name for the machine's
// Dos) when one was chosen. kPreviewFileKey there plays the highlighted file's instrument.
bool ChooseInstrumentFile(InstrumentsContext& t, std::string& path);

// F5: a key the requester leaves free.
inline constexpr uint8_t kPreviewFileKey = platform::key::kF5;
// C-2, or C-3 with the octave shift on.
inline constexpr int kPreviewNote = 13;
// `bytes` heard on the cursor's channel: loaded there (as instrument `number`, 0 for bytes that
// are no instrument of the song) and the preview note started, or during live play as a preview
// the song's next note there ends.
void PlayInstrumentPreview(InstrumentsContext& t, const song::Instrument& bytes, int number);

}  // namespace fennick::instruments
