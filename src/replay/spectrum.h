// The note spectrum and the voice on/off indicators.
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::replay {

void ToggleVoice(Tracker& t, int channel);
void DrawVoiceIndicator(Tracker& t, int channel);

}  // namespace fennick::replay
