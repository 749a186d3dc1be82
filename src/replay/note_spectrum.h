// The note spectrum (36 falling bars, top right of the main screen, drawn straight into video
// memory by the screen that shows playback) and the nine voice switches with their "On"/"Off"
// indicators.
#pragma once

#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// One update of every bar: it falls by one sixteenth of a row and rises to a new hit; the
// listener is told.
void UpdateSpectrum(ReplayContext& t);
// Every bar as it stands (character bytes only, screen rows 1 to `rows`, note n in column 44 + n).
void DrawSpectrum(ReplayContext& t, int rows = 4);
// The four characters of a bar of height `level` (0..64 sixteenths), top row first.
void BarCharacters(uint8_t level, uint8_t out[4]);
void DrawVoiceIndicator(ReplayContext& t, int channel);
// Alt-1..Alt-9: switches a channel off (silencing it at once) or on again; the listener is told
// (and draws the indicator).
void ToggleVoice(ReplayContext& t, int channel);

}  // namespace fennick::replay
