// Voice switches (the indicators and the spectrum are not drawn yet).
#include "replay/spectrum.h"

#include "shell/tracker.h"

namespace fennick::replay {

void ToggleVoice(Tracker& t, int channel) {
  t.replay.ChannelEnabled[channel] ^= 1;
}
void DrawVoiceIndicator(Tracker&, int) {}

}  // namespace fennick::replay
