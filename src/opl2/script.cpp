/*
 * Turns script text into register writes stamped with sample positions, plays such a list through
 * a chip, and builds script text from single writes. Parsing keeps a running sample total, and a
 * write takes the total reached so far as its position. Rendering converts positions to master
 * clocks, hands the writes to the chip's queue, and generates samples when that queue is full and
 * once more at the end.
 */
#include "opl2/script.h"

#include <algorithm>
#include <charconv>

#include "opl2/chip.h"
#include "opl2/registers.h"

namespace opl2 {
namespace {

// A carriage return is dropped only at the end, which lets files with CRLF line ends parse like
// the others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next whitespace-separated token.
std::string_view NextToken(std::string_view& s) {
  s = Trim(s);
  size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  std::string_view token = s.substr(0, end);
  s.remove_prefix(end);
  return token;
}

bool ParseHexByte(std::string_view token, uint8_t& value) {
  // Two hex digits at most keep the result within 0-255, so the cast below loses nothing.
  if (token.empty() || token.size() > 2) return false;
  unsigned v = 0;
  auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v, 16);
  // The whole token must be consumed: "4g" stops at the g and is refused, with `value` left
  // untouched.
  if (ec != std::errc() || ptr != token.data() + token.size()) return false;
  value = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  script = {};
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline gives npos; taking all the text then ends the loop.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::string_view rest = line;
    const std::string_view command = NextToken(rest);
    // Blank and comment-only lines are skipped after being counted, so error messages keep the
    // line numbers of the text.
    if (command.empty()) continue;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    if (command == "w") {
      uint8_t reg, value;
      const std::string_view r = NextToken(rest), v = NextToken(rest);
      if (!ParseHexByte(r, reg)) return fail("bad register '" + std::string(r) + "'");
      if (!ParseHexByte(v, value)) return fail("bad value '" + std::string(v) + "'");
      if (!Trim(rest).empty()) return fail("unexpected text after write");
      script.writes.push_back({script.totalSamples, reg, value});
    } else if (command == "s") {
      const std::string_view n = NextToken(rest);
      uint64_t count = 0;
      auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), count, 10);
      if (n.empty() || ec != std::errc() || ptr != n.data() + n.size()) return fail("bad sample count '" + std::string(n) + "'");
      if (!Trim(rest).empty()) return fail("unexpected text after sample count");
      script.totalSamples += count;
    } else {
      return fail("unknown command '" + std::string(command) + "'");
    }
  }
  return true;
}

// At position 2, a write to 20 lands at 2 * 72 + 4 = 148 and one to BD at 152.
uint64_t ScriptWriteClock(const ScriptWrite& w) {
  return w.position * kMasterClocksPerSample + (reg::IsGlobal(w.reg) ? 8 : 4);
}

void RenderScript(const Script& script, Chip& chip, std::vector<int16_t>& out) {
  const uint64_t start = chip.SamplePosition();
  out.assign(script.totalSamples, 0);
  auto generateTo = [&](uint64_t position) {
    const uint64_t end = std::min(position, start + script.totalSamples);
    // Nothing is generated when the chip already stands at that position, as when the queue fills
    // again among writes of one sample.
    if (end > chip.SamplePosition()) {
      const uint64_t done = chip.SamplePosition() - start;
      chip.Generate(out.data() + done, end - chip.SamplePosition());
    }
  };
  for (const ScriptWrite& w : script.writes) {
    if (w.position >= script.totalSamples) break;  // writes after the last sample change nothing
    // Script positions count from the chip's position at the call: with start 100, the write at
    // clock 148 goes in at 7200 + 148 = 7348.
    const uint64_t clock = (start * kMasterClocksPerSample) + ScriptWriteClock(w);
    if (!chip.Write(clock, w.reg, w.value)) {
      // Generating makes room by applying queued writes. It stops at this write's own sample,
      // since going further would put its clock behind the chip.
      generateTo(start + w.position);
      chip.Write(clock, w.reg, w.value);
    }
  }
  generateTo(start + script.totalSamples);
}

ScriptWriter::ScriptWriter(std::string_view comment) : text_("# " + std::string(comment) + "\n") {}

void ScriptWriter::Write(uint64_t position, uint8_t reg, uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // A position at or before the current one adds no `s` line, so the write joins the current
  // sample.
  if (position > position_) {
    text_ += "s " + std::to_string(position - position_) + "\n";
    position_ = position;
  }
  text_ += {'w', ' ', kDigits[reg >> 4], kDigits[reg & 15], ' ', kDigits[value >> 4], kDigits[value & 15], '\n'};
}

}  // namespace opl2
