// Keys as the PC's BIOS delivers them: an ASCII code, or code 0 followed by a scan code for an
// extended key. The scan codes the program binds are named here once.
#pragma once

#include <cstdint>

namespace fennick::platform {

struct KeyEvent {
  uint8_t ascii = 0;  // 0 for an extended key
  uint8_t scan = 0;   // the scan code of an extended key (ignored for ASCII keys)
  static constexpr KeyEvent Ascii(uint8_t code) { return KeyEvent{code, 0}; }
  static constexpr KeyEvent Extended(uint8_t scanCode) { return KeyEvent{0, scanCode}; }
  bool IsExtended() const { return ascii == 0; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

namespace key {
// ASCII codes
constexpr uint8_t kBackspace = 8, kTab = 9, kCtrlEnter = 10, kEnter = 13, kEsc = 27, kSpace = 32;
constexpr uint8_t kCtrlL = 12, kCtrlQ = 17, kCtrlS = 19;
constexpr uint8_t kCtrlF = 6, kCtrlG = 7, kCtrlP = 16, kCtrlT = 20, kCtrlN = 14, kCtrlO = 15;
// Scan codes of extended keys
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21,
                  kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
constexpr uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35,
                  kAltJ = 36, kAltK = 37, kAltL = 38;
constexpr uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49,
                  kAltM = 50;
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                  kF8 = 66, kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                  kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr uint8_t kCtrlPgDn = 118, kCtrlPgUp = 132;
constexpr uint8_t kAlt1 = 120, kAlt9 = 128, kAlt0 = 129;
constexpr uint8_t kAltBackspace = 14, kAltComma = 51, kAltPeriod = 52, kAltSlash = 53,
                  kAltMinus = 130, kAltEquals = 131, kAltIns = 162;
// Shift with an arrow key: the PC gives the plain arrow's code, so these are the program's own
// codes, unused by the BIOS.
constexpr uint8_t kShiftUp = 200, kShiftDown = 201, kShiftLeft = 202, kShiftRight = 203;
constexpr uint8_t kAltKeypadStar = 55, kAltKeypadMinus = 74, kAltKeypadPlus = 78,
                  kAltKeypadSlash = 164;
}  // namespace key

// Shift's arrows as the plain ones: for the screens where Shift with an arrow means nothing more
// (only the main screen selects with them).
inline KeyEvent PlainArrow(KeyEvent k) {
  if (!k.IsExtended()) return k;
  switch (k.scan) {
    case key::kShiftUp: return KeyEvent::Extended(key::kUp);
    case key::kShiftDown: return KeyEvent::Extended(key::kDown);
    case key::kShiftLeft: return KeyEvent::Extended(key::kLeft);
    case key::kShiftRight: return KeyEvent::Extended(key::kRight);
    default: return k;
  }
}

}  // namespace fennick::platform
