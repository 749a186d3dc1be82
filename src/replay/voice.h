// Voice control on the nine melodic channels: load an instrument, start, release, slide and
// silence notes, set the operator levels.
#pragma once

#include <cstdint>

namespace fennick {
struct Tracker;
}

namespace fennick::replay {

void LoadInstrument(Tracker& t, int channel, int instrument);
void PlayNote(Tracker& t, int channel, int note);
void ReleaseNote(Tracker& t, int channel);
void SilenceAllVoices(Tracker& t);

}  // namespace fennick::replay
