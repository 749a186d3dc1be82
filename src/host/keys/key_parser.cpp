// The terminal's key bytes read as PC key codes: a small recursive-descent reader over the
// pending bytes that yields a key (a named key or a character, with modifiers) per sequence, then
// one table lookup from key and modifiers to the BIOS code.
#include "host/keys/key_parser.h"

#include <array>
#include <vector>

#include "platform/cp437.h"

namespace fennick::host {
namespace {

using platform::KeyEvent;

constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;
constexpr char kEscape = '\x1b';
// Longer CSI sequences than this are not keys; what follows is swallowed up to its final byte.
constexpr size_t kMaxSequence = 48;

enum class Named : uint8_t {
  None, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Enter, Esc, Backspace,
};

Named FunctionKey(int n) { return static_cast<Named>(static_cast<int>(Named::F1) + n - 1); }

// A key as the terminal described it: a named key or a character, and the modifiers held.
struct Decoded {
  Named named = Named::None;
  char32_t ch = 0;
  uint8_t mods = 0;
};

struct Step {
  enum Kind { Key, Nothing, Incomplete, Overlong } kind = Nothing;
  size_t length = 0;
  Decoded key;
  std::optional<KeyEvent> pc;  // set when kind == Key and the key has a PC code
};

// ---------------------------------------------------------------- the PC's codes

struct CursorCodes {
  Named key;
  uint8_t plain, ctrl, alt;
};
constexpr std::array<CursorCodes, 10> kCursorBlock = {{
    {Named::Up, 72, 141, 152},    {Named::Down, 80, 145, 160}, {Named::Left, 75, 115, 155},
    {Named::Right, 77, 116, 157}, {Named::Home, 71, 119, 151}, {Named::End, 79, 117, 159},
    {Named::PgUp, 73, 132, 153},  {Named::PgDn, 81, 118, 161}, {Named::Ins, 82, 146, 162},
    {Named::Del, 83, 147, 163},
}};

// Scan codes of Alt with a letter, 'a' to 'z'.
constexpr std::array<uint8_t, 26> kAltLetter = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::optional<KeyEvent> AltCharacter(char32_t c) {
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  if (c >= 'a' && c <= 'z') return KeyEvent::Extended(kAltLetter[c - 'a']);
  if (c >= '1' && c <= '9') return KeyEvent::Extended(static_cast<uint8_t>(120 + (c - '1')));
  switch (c) {
    case '0': return KeyEvent::Extended(129);
    case '-': return KeyEvent::Extended(130);
    case '=': return KeyEvent::Extended(131);
    case '[': return KeyEvent::Extended(26);
    case ']': return KeyEvent::Extended(27);
    case ';': return KeyEvent::Extended(39);
    case '\'': return KeyEvent::Extended(40);
    case '`': return KeyEvent::Extended(41);
    case '\\': return KeyEvent::Extended(43);
    case ',': return KeyEvent::Extended(51);
    case '.': return KeyEvent::Extended(52);
    case '/': return KeyEvent::Extended(53);
    default: return std::nullopt;
  }
}

std::optional<KeyEvent> CtrlCharacter(char32_t c) {
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  if (c >= 'a' && c <= 'z') return KeyEvent::Ascii(static_cast<uint8_t>(c - 'a' + 1));
  switch (c) {
    case ' ': case '2': case '@': return KeyEvent::Extended(3);
    case '[': return KeyEvent::Ascii(27);
    case '\\': return KeyEvent::Ascii(28);
    case ']': return KeyEvent::Ascii(29);
    case '^': case '6': return KeyEvent::Ascii(30);
    case '_': case '-': return KeyEvent::Ascii(31);
    default: return std::nullopt;
  }
}

// Second keys: some keys the program binds cannot be typed on some common terminals (the
// terminal, the desktop or the console's keymap takes them or sends them as another key). Each
// has a second key that all of them deliver, read as the first. A second key is one that no key
// table of the program binds, or a combination the PC reads as another key (Ctrl-Shift-F1 is
// Ctrl-F1 there). The README's "Terminal and keys" section has the table.
std::optional<KeyEvent> SecondKey(const Decoded& d) {
  namespace key = platform::key;
  const bool alt = d.mods & kAlt, ctrl = d.mods & kCtrl, shift = d.mods & kShift;
  // F11 and F12 for the octave shift (Shift-F1) and the row marks (Ctrl-F1). The Linux console
  // and rxvt send Shift-F1 as F11's code anyway.
  if (d.named == Named::F11 && d.mods == 0) return KeyEvent::Extended(key::kShiftF1);
  if (d.named == Named::F12 && d.mods == 0) return KeyEvent::Extended(key::kCtrlF1);
  // Ctrl-Shift-F1 .. F9 for the voice switches Alt-1 .. Alt-9.
  if (d.named >= Named::F1 && d.named <= Named::F9 && ctrl && shift && !alt) {
    return KeyEvent::Extended(static_cast<uint8_t>(
        key::kAlt1 + (static_cast<int>(d.named) - static_cast<int>(Named::F1))));
  }
  if (d.named == Named::None && alt && !ctrl) {
    switch (d.ch) {
      // Alt with the < and > keys (comma and period on US keyboards) for the song position.
      case ',': case '<': return KeyEvent::Extended(key::kCtrlPgUp);
      case '.': case '>': return KeyEvent::Extended(key::kCtrlPgDn);
      // Alt-K for the quick help of the keys (F1).
      case 'k': case 'K': return KeyEvent::Extended(key::kF1);
      default: break;
    }
  }
  return std::nullopt;
}

std::optional<KeyEvent> ToPc(const Decoded& d) {
  const bool alt = d.mods & kAlt, ctrl = d.mods & kCtrl, shift = d.mods & kShift;
  if (auto second = SecondKey(d)) return second;
  if (d.named == Named::None) {
    char32_t c = d.ch;
    if (alt) return AltCharacter(c);
    if (ctrl) return CtrlCharacter(c);
    if (c >= 0x20 && c < 0x7F) {
      if (shift && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
      return KeyEvent::Ascii(static_cast<uint8_t>(c));
    }
    if (c < 0xA0) return std::nullopt;  // controls (C0, DEL, C1) are not characters
    uint8_t byte = platform::UnicodeToCp437(c);
    // Only the upper half: the glyphs of the low codes (a smiley is code 1) are not typing.
    if (byte < 0x80) return std::nullopt;
    return KeyEvent::Ascii(byte);
  }
  if (d.named >= Named::F1 && d.named <= Named::F10) {
    uint8_t n = static_cast<uint8_t>(static_cast<int>(d.named) - static_cast<int>(Named::F1));
    if (alt) return KeyEvent::Extended(104 + n);
    if (ctrl) return KeyEvent::Extended(94 + n);
    if (shift) return KeyEvent::Extended(84 + n);
    return KeyEvent::Extended(59 + n);
  }
  if (d.named == Named::F11 || d.named == Named::F12) {
    uint8_t n = d.named == Named::F11 ? 0 : 1;
    if (alt) return KeyEvent::Extended(139 + n);
    if (ctrl) return KeyEvent::Extended(137 + n);
    if (shift) return KeyEvent::Extended(135 + n);
    return KeyEvent::Extended(133 + n);
  }
  if (shift && !alt && !ctrl) {
    namespace key = platform::key;
    switch (d.named) {
      case Named::Up: return KeyEvent::Extended(key::kShiftUp);
      case Named::Down: return KeyEvent::Extended(key::kShiftDown);
      case Named::Left: return KeyEvent::Extended(key::kShiftLeft);
      case Named::Right: return KeyEvent::Extended(key::kShiftRight);
      default: break;
    }
  }
  for (const auto& c : kCursorBlock) {
    if (c.key == d.named) return KeyEvent::Extended(alt ? c.alt : ctrl ? c.ctrl : c.plain);
  }
  switch (d.named) {
    case Named::Tab:
      if (alt) return KeyEvent::Extended(165);
      if (ctrl) return KeyEvent::Extended(148);
      if (shift) return KeyEvent::Extended(15);
      return KeyEvent::Ascii(9);
    case Named::Enter:
      if (alt) return KeyEvent::Extended(28);
      if (ctrl) return KeyEvent::Ascii(10);
      return KeyEvent::Ascii(13);
    case Named::Esc:
      if (alt) return KeyEvent::Extended(1);
      return KeyEvent::Ascii(27);
    case Named::Backspace:
      if (alt) return KeyEvent::Extended(14);
      if (ctrl) return KeyEvent::Ascii(127);
      return KeyEvent::Ascii(8);
    default:
      return std::nullopt;
  }
}

// ---------------------------------------------------------------- reading the bytes

Step KeyStep(size_t length, Decoded key) {
  Step s;
  s.kind = Step::Key;
  s.length = length;
  s.key = key;
  return s;
}
Step NothingStep(size_t length) {
  Step s;
  s.kind = Step::Nothing;
  s.length = length;
  return s;
}
Step IncompleteStep() { return Step{Step::Incomplete, 0, {}, {}}; }

Decoded Plain(Named named, uint8_t mods = 0) { return Decoded{named, 0, mods}; }
Decoded Char(char32_t ch, uint8_t mods = 0) { return Decoded{Named::None, ch, mods}; }

// The modifier parameter of xterm's sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::optional<uint8_t> ModifierParameter(long value) {
  if (value < 1 || value > 256) return std::nullopt;
  unsigned bits = static_cast<unsigned>(value - 1);
  uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8)) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

// A code point reported by number (the "u" form): named for the keys that are controls.
std::optional<Decoded> CodePoint(long code, uint8_t mods) {
  switch (code) {
    case 9: return Plain(Named::Tab, mods);
    case 13: return Plain(Named::Enter, mods);
    case 27: return Plain(Named::Esc, mods);
    case 8: case 127: return Plain(Named::Backspace, mods);
    default: break;
  }
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0x10FFFF) return std::nullopt;
  if (code >= 0xE000 && code <= 0xF8FF) return std::nullopt;  // private use: keypad and such
  return Char(static_cast<char32_t>(code), mods);
}

Named TildeKey(long n, uint8_t& mods) {
  switch (n) {
    case 1: case 7: return Named::Home;
    case 2: return Named::Ins;
    case 3: return Named::Del;
    case 4: case 8: return Named::End;
    case 5: return Named::PgUp;
    case 6: return Named::PgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(static_cast<int>(n - 10));
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(static_cast<int>(n - 11));
    // rxvt and the Linux console send Shift-F1 and Shift-F2 with these codes too.
    case 23: return Named::F11;
    case 24: return Named::F12;
    // F13 to F20 of the VT220 keyboard: what rxvt, the linux console and older xterms send
    // for Shift-F3 to Shift-F10.
    case 25: case 26: mods |= kShift; return FunctionKey(static_cast<int>(n - 22));
    case 28: case 29: mods |= kShift; return FunctionKey(static_cast<int>(n - 23));
    case 31: case 32: case 33: case 34: mods |= kShift; return FunctionKey(static_cast<int>(n - 24));
    default: return Named::None;
  }
}

std::optional<Decoded> LetterKey(char final, uint8_t mods) {
  switch (final) {
    case 'A': return Plain(Named::Up, mods);
    case 'B': return Plain(Named::Down, mods);
    case 'C': return Plain(Named::Right, mods);
    case 'D': return Plain(Named::Left, mods);
    case 'H': return Plain(Named::Home, mods);
    case 'F': return Plain(Named::End, mods);
    case 'P': return Plain(Named::F1, mods);
    case 'Q': return Plain(Named::F2, mods);
    case 'R': return Plain(Named::F3, mods);
    case 'S': return Plain(Named::F4, mods);
    default: return std::nullopt;
  }
}

std::optional<Decoded> DecodeCsi(std::string_view params, char final) {
  // Private markers (< = > ?) start replies and reports, never keys.
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') return std::nullopt;
  std::vector<long> values;
  long current = -1;  // -1: empty parameter
  bool inSubParameter = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (inSubParameter) continue;
      current = (current < 0 ? 0 : current) * 10 + (c - '0');
      if (current > 0x10FFFF) return std::nullopt;
    } else if (c == ';') {
      values.push_back(current);
      current = -1;
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;  // kitty's sub-parameters (alternate keys): only the first counts
    } else {
      return std::nullopt;  // intermediate bytes: not a key
    }
  }
  if (!params.empty()) values.push_back(current);
  auto param = [&](size_t i, long fallback) {
    return i < values.size() && values[i] >= 0 ? values[i] : fallback;
  };
  if (values.size() > 3) return std::nullopt;
  auto mods = ModifierParameter(param(1, 1));
  if (!mods) return std::nullopt;

  switch (final) {
    case '~': case '$': case '^': case '@': {
      long n = param(0, -1);
      uint8_t m = *mods;
      if (final == '$') m |= kShift;
      if (final == '^') m |= kCtrl;
      if (final == '@') m |= kCtrl | kShift;
      if (n == 27 && final == '~' && values.size() == 3) {  // xterm's modifyOtherKeys form
        return CodePoint(param(2, -1), m);
      }
      if (values.size() > 2) return std::nullopt;
      Named key = TildeKey(n, m);
      if (key == Named::None) return std::nullopt;
      return Plain(key, m);
    }
    case 'u':
      if (values.empty() || values.size() > 2) return std::nullopt;
      return CodePoint(param(0, -1), *mods);
    case 'Z':
      if (values.size() > 2) return std::nullopt;
      return Plain(Named::Tab, static_cast<uint8_t>(*mods | kShift));
    case 'a': return Plain(Named::Up, kShift);  // rxvt's shifted cursor keys
    case 'b': return Plain(Named::Down, kShift);
    case 'c': return Plain(Named::Right, kShift);
    case 'd': return Plain(Named::Left, kShift);
    default:
      if (values.size() > 2) return std::nullopt;
      // "ESC [ 1 ; 5 A": the first parameter is 1 (or absent) for a key.
      if (param(0, 1) != 1) return std::nullopt;
      return LetterKey(final, *mods);
  }
}

std::optional<Decoded> DecodeSs3(std::string_view params, char final) {
  uint8_t mods = 0;
  // Older VTE (GNOME Terminal) sends ESC O 1 ; 5 P for Ctrl-F1: the first parameter is 1.
  if (params.size() > 2 && params[0] == '1' && params[1] == ';') params.remove_prefix(2);
  if (!params.empty()) {  // old xterms and Konsole: ESC O 5 P for Ctrl-F1
    long value = 0;
    for (char c : params) {
      if (c < '0' || c > '9' || value > 100) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    auto m = ModifierParameter(value);
    if (!m) return std::nullopt;
    mods = *m;
  }
  if (auto key = LetterKey(final, mods)) return key;
  switch (final) {
    case 'a': return Plain(Named::Up, kCtrl);  // rxvt's Ctrl with the cursor keys
    case 'b': return Plain(Named::Down, kCtrl);
    case 'c': return Plain(Named::Right, kCtrl);
    case 'd': return Plain(Named::Left, kCtrl);
    case 'M': return Plain(Named::Enter, mods);  // the keypad in application mode
    case 'X': return Char('=', mods);
    case 'j': return Char('*', mods);
    case 'k': return Char('+', mods);
    case 'l': return Char(',', mods);
    case 'm': return Char('-', mods);
    case 'n': return Char('.', mods);
    case 'o': return Char('/', mods);
    default:
      if (final >= 'p' && final <= 'y') return Char(static_cast<char32_t>('0' + (final - 'p')), mods);
      return std::nullopt;
  }
}

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// ESC [ or ESC O at `pos` (the ESC), up to and including the final byte.
Step ReadSequence(std::string_view s, size_t pos, bool ss3) {
  size_t i = pos + 2;
  if (!ss3 && i < s.size() && s[i] == '[') {  // linux console: ESC [ [ A..E
    if (i + 1 >= s.size()) return IncompleteStep();
    char c = s[i + 1];
    if (c >= 'A' && c <= 'E') return KeyStep(4, Plain(FunctionKey(c - 'A' + 1)));
    return NothingStep(IsFinal(static_cast<unsigned char>(c)) ? 4 : 3);
  }
  size_t paramsStart = i;
  for (;; ++i) {
    if (i >= s.size()) {
      if (i - pos > kMaxSequence) return Step{Step::Overlong, s.size() - pos, {}, {}};
      return IncompleteStep();
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    // rxvt ends sequences with '$' (Shift), which is an intermediate byte elsewhere.
    if (!ss3 && c == '$') break;
    if (c >= 0x20 && c <= 0x3F) {
      if (i - pos > kMaxSequence) return Step{Step::Overlong, i + 1 - pos, {}, {}};
      continue;
    }
    if (IsFinal(c)) break;
    // A control byte or a non-ASCII byte cuts the sequence off; that byte is read afresh.
    return NothingStep(i - pos);
  }
  std::string_view params = s.substr(paramsStart, i - paramsStart);
  char final = s[i];
  auto key = ss3 ? DecodeSs3(params, final) : DecodeCsi(params, final);
  if (!key) return NothingStep(i + 1 - pos);
  return KeyStep(i + 1 - pos, *key);
}

// One UTF-8 character, or a control byte, at `pos`.
Step ReadPlain(std::string_view s, size_t pos) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    switch (b) {
      case 0x00: return KeyStep(1, Char('2', kCtrl));
      case 0x08: case 0x7F: return KeyStep(1, Plain(Named::Backspace));
      case 0x09: return KeyStep(1, Plain(Named::Tab));
      case 0x0A: return KeyStep(1, Plain(Named::Enter, kCtrl));
      case 0x0D: return KeyStep(1, Plain(Named::Enter));
      case 0x1B: return KeyStep(1, Plain(Named::Esc));
      case 0x1C: return KeyStep(1, Char('\\', kCtrl));
      case 0x1D: return KeyStep(1, Char(']', kCtrl));
      case 0x1E: return KeyStep(1, Char('^', kCtrl));
      case 0x1F: return KeyStep(1, Char('_', kCtrl));
      default:
        if (b < 0x20) return KeyStep(1, Char(static_cast<char32_t>('a' + b - 1), kCtrl));
        return KeyStep(1, Char(b));
    }
  }
  size_t length;
  char32_t cp;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
    if (b == 0xE0) low = 0xA0;   // overlong
    if (b == 0xED) high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return NothingStep(1);  // a stray continuation byte or an impossible lead byte
  }
  for (size_t k = 1; k < length; ++k) {
    if (pos + k >= s.size()) return IncompleteStep();
    unsigned char c = static_cast<unsigned char>(s[pos + k]);
    unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (c < lo || c > hi) return NothingStep(k);  // the bad byte is read afresh
    cp = (cp << 6) | (c & 0x3F);
  }
  return KeyStep(length, Char(cp));
}

Step ReadKeyAt(std::string_view s, size_t pos, int depth = 0) {
  if (s[pos] != kEscape) return ReadPlain(s, pos);
  if (pos + 1 >= s.size()) return IncompleteStep();
  char next = s[pos + 1];
  if (next == '[' || next == 'O') return ReadSequence(s, pos, next == 'O');
  // ESC before a key: that key with Alt (ESC ESC [ A is Alt-Up). Deeper nesting is not a key.
  if (depth > 0) return NothingStep(1);
  Step inner = ReadKeyAt(s, pos + 1, depth + 1);
  if (inner.kind != Step::Key) {
    if (inner.kind == Step::Nothing && inner.length > 0) return NothingStep(1 + inner.length);
    inner.length += inner.kind == Step::Overlong ? 1 : 0;
    return inner;
  }
  inner.key.mods |= kAlt;
  inner.length += 1;
  return inner;
}

}  // namespace

void KeyParser::Emit(std::optional<KeyEvent> key) {
  if (!key) return;
  if (keys_.size() >= options_.maxQueuedKeys) return;
  keys_.push_back(*key);
}

void KeyParser::Feed(std::string_view bytes, TimePoint now) {
  if (bytes.empty()) return;
  Flush(now);
  pending_.append(bytes);
  lastByte_ = now;
  Parse();
}

void KeyParser::Parse() {
  size_t pos = 0;
  const std::string_view s = pending_;
  while (pos < s.size()) {
    if (discarding_) {
      unsigned char c = static_cast<unsigned char>(s[pos]);
      if (c >= 0x20 && c <= 0x3F) {
        ++pos;
        continue;
      }
      discarding_ = false;
      if (IsFinal(c)) ++pos;
      continue;
    }
    Step step = ReadKeyAt(s, pos);
    if (step.kind == Step::Incomplete) break;
    if (step.kind == Step::Overlong) discarding_ = true;
    if (step.kind == Step::Key) Emit(ToPc(step.key));
    pos += step.length;
  }
  pending_.erase(0, pos);
}

void KeyParser::ResolveTimeout() {
  discarding_ = false;
  if (pending_.empty()) return;
  // What a timeout makes of an incomplete sequence: a lone ESC is the Esc key; ESC with '[' or
  // 'O' and nothing after is Alt with that key (Alt-O is a command); with another ESC in front,
  // Alt as well. Anything else (a cut-off sequence or UTF-8 character) is dropped.
  std::string_view s = pending_;
  bool alt = false;
  if (s.size() >= 2 && s[0] == kEscape && s[1] == kEscape) {
    alt = true;
    s.remove_prefix(1);
  }
  std::optional<Decoded> key;
  if (s == "\x1b") key = alt ? Plain(Named::Esc, kAlt) : Plain(Named::Esc);
  else if (s == "\x1b[") key = Char('[', kAlt);
  else if (s == "\x1bO") key = Char('O', kAlt);
  if (key) Emit(ToPc(*key));
  pending_.clear();
}

void KeyParser::Flush(TimePoint now) {
  if (pending_.empty() && !discarding_) return;
  if (now - lastByte_ >= options_.escapeTimeout) ResolveTimeout();
}

std::optional<KeyParser::TimePoint> KeyParser::Deadline() const {
  if (pending_.empty() && !discarding_) return std::nullopt;
  return lastByte_ + options_.escapeTimeout;
}

std::optional<KeyEvent> KeyParser::Next() {
  if (keys_.empty()) return std::nullopt;
  KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

const std::vector<SecondKeyHelp>& SecondKeys() {
  namespace key = platform::key;
  static const std::vector<SecondKeyHelp> keys = {
      {"Alt-K", "\x1bk", KeyEvent::Extended(key::kF1)},
      {"F11", "\x1b[23~", KeyEvent::Extended(key::kShiftF1)},
      {"F12", "\x1b[24~", KeyEvent::Extended(key::kCtrlF1)},
      {"Alt-< or Alt-,", "\x1b<", KeyEvent::Extended(key::kCtrlPgUp)},
      {"Alt-> or Alt-.", "\x1b>", KeyEvent::Extended(key::kCtrlPgDn)},
      {"Ctrl-Shift-F1 .. Ctrl-Shift-F9", "\x1b[1;6P", KeyEvent::Extended(key::kAlt1)},
      {"Ctrl-J", "\n", KeyEvent::Ascii(key::kCtrlEnter)},
  };
  return keys;
}

}  // namespace fennick::host
