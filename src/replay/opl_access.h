// The only path to the OPL2 registers: the shadowed write, the forced write, and the start-up
// reset of the card and of the instrument, channel and editor defaults.
#pragma once

#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

void OplWrite(ReplayContext& t, uint8_t reg, uint8_t value);        // skipped when unchanged
void OplWriteForced(ReplayContext& t, uint8_t reg, uint8_t value);  // always performed
void ResetCardAndDefaults(ReplayContext& t);

}  // namespace fennick::replay
