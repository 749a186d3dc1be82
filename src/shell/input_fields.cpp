// Input fields (not available yet: every entry is cancelled).
#include "shell/input_fields.h"

#include "shell/tracker.h"

namespace fennick::shell {

bool LineInput(Tracker&, std::string&, int, uint8_t, uint8_t) { return false; }
bool NumberInput(Tracker&, uint8_t&, int) { return false; }

}  // namespace fennick::shell
