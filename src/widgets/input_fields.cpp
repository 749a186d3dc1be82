// The line and number input fields.
#include "widgets/input_fields.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/machine.h"

namespace fennick::widgets {

namespace {

using platform::key::kBackspace;
using platform::key::kEnter;
using platform::key::kEsc;

// Runs the two input fields as blocking key loops on the console. NumberInput sizes its field from
// the maximum, lets LineInput collect the digits and converts them itself; LineInput knows only a
// range of accepted codes. Both take the cursor position on entry as the field's origin, so the
// caller must place the cursor first.
int DecimalDigits(uint8_t maximum) { return maximum >= 100 ? 3 : maximum >= 10 ? 2 : 1; }

}  // namespace

bool LineInput(platform::Machine& t, std::string& text, int maxLength, uint8_t lowest, uint8_t highest) {
  maxLength = std::clamp(maxLength, 1, 255);
  auto& con = t.Con();
  const platform::ConsolePosition origin = con.ConsoleWhere();
  auto cursorTo = [&](int p) { con.ConsoleGoto(origin.column + p - 1, origin.row); };
  con.ConsoleWrite(std::string(static_cast<size_t>(maxLength), ' '));
  cursorTo(1);

  std::string typed;  // positions 1..typed.size(); full when it holds maxLength characters
  int p = 1;
  for (;;) {
    uint8_t code = t.Keys().ReadKeyCode();
    if (code == kEsc) return false;
    if (code == 0) {
      // The scan code is read and dropped; left in place, 72 from the Up key would be taken for an
      // H.
      t.Keys().ReadKeyCode();
      continue;
    }
    const bool full = static_cast<int>(typed.size()) == maxLength;
    if (code == kBackspace) {
      if (p == 1) continue;
      // In a full field p already stands on the last character, so cutting to p - 1 removes it:
      // "123" with p = 3 becomes "12". Otherwise p stands one past the text and has to step back
      // first.
      if (!full) --p;
      typed.resize(static_cast<size_t>(p - 1));
      cursorTo(p);
      con.ConsoleWrite(' ');
      cursorTo(p);
    } else if (code == kEnter) {
      text = typed;
      return true;
    } else if (code >= lowest && code <= highest) {
      // This cut matters only in a full field, where it drops the last character: "123" and then 4
      // gives "124".
      typed.resize(static_cast<size_t>(p - 1));
      typed.push_back(static_cast<char>(code));
      con.WriteGlyphs(std::string_view(reinterpret_cast<const char*>(&code), 1));
      if (p < maxLength) ++p;
      cursorTo(p);
    }
  }
}

bool NumberInput(platform::Machine& t, uint8_t& value, uint8_t maximum) {
  auto& con = t.Con();
  bool entered = true;
  const platform::ConsolePosition origin = con.ConsoleWhere();
  const int width = DecimalDigits(maximum);
  int n = 0;
  for (;;) {
    con.ConsoleGoto(origin.column, origin.row);
    con.ConsoleWrite(std::string(static_cast<size_t>(width), ' '));
    con.ConsoleGoto(origin.column, origin.row);
    std::string digits;
    if (!LineInput(t, digits, width, '0', '9')) {
      n = value;
      entered = false;
      break;
    }
    if (!digits.empty()) {
      // At most three characters, all digits, reach this conversion, so it cannot throw.
      n = std::stoi(digits);
      break;
    }
    con.ConsoleWrite('\a');  // an empty entry is refused: ask again
  }
  // The limit is applied before the cast, which would otherwise turn 300 into 44.
  value = static_cast<uint8_t>(std::min(n, static_cast<int>(maximum)));
  con.ConsoleGoto(origin.column, origin.row);
  con.ConsoleWrite(static_cast<long>(value), width);
  return entered;
}

}  // namespace fennick::widgets
