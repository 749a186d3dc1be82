// The only path to the OPL2 registers: the shadowed write, the forced write, and the start-up
// reset of the card and of the instrument, channel and editor defaults.
#pragma once

#include <cstdint>

namespace fennick {
struct Tracker;
}

namespace fennick::replay {

void OplWrite(Tracker& t, uint8_t reg, uint8_t value);        // skipped when unchanged
void OplWriteForced(Tracker& t, uint8_t reg, uint8_t value);  // always performed
void ResetCardAndDefaults(Tracker& t);

}  // namespace fennick::replay
