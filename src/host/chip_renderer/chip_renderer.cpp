// Offline use of the chip renderer: a whole trace of writes to samples.
#include "host/chip_renderer/chip_renderer.h"

namespace fennick::host {

std::vector<int16_t> RenderWrites(std::span<const StampedWrite> writes, uint64_t samples) {
  std::vector<int16_t> out(samples);
  ChipRenderer renderer;
  size_t next = 0;
  renderer.Render(out.data(), out.size(), [&](StampedWrite& w) {
    if (next == writes.size()) return false;
    w = writes[next++];
    return true;
  });
  return out;
}

}  // namespace fennick::host
