// The only path to the OPL2 registers: the shadowed write, the forced write, and the start-up
// reset of the card and of the instrument, channel and editor defaults.
#pragma once

#include <cstdint>

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// During live play the timer interrupt writes to the card too. A write made outside it (a
// preview, the maker) runs inside one of these: interrupts off while it lasts, so no frame's
// writes land between its index and its data, nor between the shadow and the card. Outside live
// play it changes nothing, so the modal commands keep the clock of every access. Nests.
class ForegroundSection {
 public:
  explicit ForegroundSection(ReplayContext& t);
  ~ForegroundSection();
  ForegroundSection(const ForegroundSection&) = delete;
  ForegroundSection& operator=(const ForegroundSection&) = delete;

 private:
  ReplayContext& t_;
  bool off_;
};

void OplWrite(ReplayContext& t, uint8_t reg, uint8_t value);        // skipped when unchanged
void OplWriteForced(ReplayContext& t, uint8_t reg, uint8_t value);  // always performed
void ResetCardAndDefaults(ReplayContext& t);

}  // namespace fennick::replay
