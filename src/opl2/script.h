// Chip test scripts: `w RR VV` writes (hex), `s N` lets N samples pass (decimal), `#` comments.
// A write's position is the number of samples before it; its data strobe lands at 72n + 4 for
// operator and channel registers and 72n + 8 for the global ones (00-1F, BD).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opl2 {

class Chip;

struct ScriptWrite {
  uint64_t position;
  uint8_t reg;
  uint8_t value;
};

struct Script {
  std::vector<ScriptWrite> writes;
  uint64_t totalSamples = 0;
};

// Parses a script; on failure returns false and sets `error` to "line N: what is wrong".
bool ParseScript(std::string_view text, Script& script, std::string& error);

// Builds script text write by write, in the form ParseScript reads: a `s N` line wherever the
// position moves on, then the `w RR VV` line.
class ScriptWriter {
 public:
  // `comment` becomes the first line, after "# ".
  explicit ScriptWriter(std::string_view comment);
  void Write(uint64_t position, uint8_t reg, uint8_t value);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  uint64_t position_ = 0;
};

// Master clock of a script write's data strobe.
uint64_t ScriptWriteClock(const ScriptWrite& w);

// Renders the script from the chip's current state (normally fresh) into `out`, which receives
// exactly script.totalSamples samples.
void RenderScript(const Script& script, Chip& chip, std::vector<int16_t>& out);

}  // namespace opl2
