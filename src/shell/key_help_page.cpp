// The added keys' page of the quick help.
#include "shell/key_help_page.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "shell/main_keys.h"
#include "shell/tracker.h"

namespace fennick::shell {

namespace {

namespace key = platform::key;
using platform::KeyEvent;

constexpr size_t kColumns = 80;
constexpr size_t kRows = 25;
constexpr size_t kKeysWidth = 24;

// Pads short text with blanks and cuts long text, so a row has exactly 80 bytes.
std::string Line(std::string text) {
  text.resize(kColumns, ' ');
  return text;
}

// The words for the key `code` stands for on the main screen, e.g. "F1"; of an entry naming its
// keys one by one ("Ctrl-PgUp, Ctrl-PgDn"), the one of that code.
std::string KeysOf(KeyEvent code) {
  // The first entry that holds the code answers, so the order of the key list matters if a code
  // stands in two entries.
  for (const auto& help : MainScreenKeys().keys) {
    const auto at = std::find(help.codes.begin(), help.codes.end(), code);
    if (at == help.codes.end()) continue;
    std::vector<std::string> parts;
    std::string_view rest = help.keys;
    for (size_t comma; (comma = rest.find(", ")) != std::string_view::npos; rest.remove_prefix(comma + 2)) {
      parts.emplace_back(rest.substr(0, comma));
    }
    parts.emplace_back(rest);
    // The words and the codes are paired by position: Ctrl-PgDn is the second code of its entry
    // and gets the second part. This holds only when both counts agree.
    if (parts.size() == help.codes.size()) return parts[static_cast<size_t>(at - help.codes.begin())];
    // "Alt-1 .. Alt-9" is a single part with nine codes, so no part can be picked and the entry's
    // whole wording is given.
    return std::string(help.keys);
  }
  return "?";
}

}  // namespace

// Extended keys are judged by scan code and the others by character code, since the same number
// can mean different keys in the two sets. A key missing from both lists counts as added and
// brings its entry onto the help page.
bool IsClassicKey(KeyEvent k) {
  if (k.IsExtended()) {
    const uint8_t s = k.scan;
    if (s >= key::kF1 && s <= key::kF9) return true;
    if (s >= key::kAlt1 && s <= key::kAlt9) return true;
    for (uint8_t code : {key::kUp, key::kDown, key::kLeft, key::kRight, key::kPgUp, key::kPgDn, key::kShiftTab,
                         key::kDel, key::kShiftF1, key::kCtrlF1, key::kCtrlPgUp, key::kCtrlPgDn, key::kAltE,
                         key::kAltR, key::kAltT, key::kAltI, key::kAltO, key::kAltP, key::kAltS, key::kAltL,
                         key::kAltC}) {
      if (s == code) return true;
    }
    return false;
  }
  for (uint8_t code : {key::kTab, key::kCtrlEnter, key::kCtrlL, key::kCtrlQ, key::kCtrlS, key::kSpace,
                       static_cast<uint8_t>('+'), static_cast<uint8_t>('-')}) {
    if (k.ascii == code) return true;
  }
  return false;
}

std::vector<std::string> AddedKeysPage(const std::vector<platform::SecondKeyWords>& secondKeys) {
  std::vector<std::string> lines;
  lines.push_back(Line("                 - KEYS FENNICK ADDS -   PgUp: back, any other key: close"));
  for (const auto& help : MainScreenKeys().keys) {
    // One added key is enough to list the entry whole. Entries without codes, such as the note
    // keys, never qualify.
    const bool added = std::any_of(help.codes.begin(), help.codes.end(), [](KeyEvent k) { return !IsClassicKey(k); });
    if (!added) continue;
    std::string keys(help.keys);
    // Wording of 24 characters or more widens its own column by one blank, so it never runs into
    // the action: the 45 characters of the Shift-arrow entry become 46.
    keys.resize(std::max(kKeysWidth, keys.size() + 1), ' ');
    lines.push_back(Line(" " + keys + std::string(help.action)));
  }
  if (!secondKeys.empty()) {
    lines.push_back(Line(" Second keys, where a terminal cannot send the first:"));
    std::string row = "  ";
    for (const auto& second : secondKeys) {
      const std::string item = second.keys + " for " + KeysOf(second.standsFor) + ";  ";
      // Items are kept whole: one that would take the row past 79 characters starts a new row with
      // the same indent.
      if (row.size() + item.size() > kColumns - 1) {
        lines.push_back(Line(row));
        row = "  ";
      }
      row += item;
    }
    if (row.size() > 2) lines.push_back(Line(row));
  }
  // The page is one screen: what does not fit is cut (the manual page has everything).
  if (lines.size() > kRows) lines.resize(kRows);
  while (lines.size() < kRows) lines.push_back(Line(""));
  for (auto& line : lines) line = platform::Utf8ToCp437(line).substr(0, kColumns);
  return lines;
}

// Paints all 25 rows over the screen, the heading brighter than the rest, and waits for one key.
// Nothing is restored here; the caller gets the key and decides what comes next.
KeyEvent ShowAddedKeys(Tracker& t) {
  const auto lines = AddedKeysPage(t.shell.SecondKeys);
  for (size_t r = 0; r < lines.size(); ++r) {
    for (size_t c = 0; c < kColumns; ++c) {
      t.Video().Put(static_cast<int>(r), static_cast<int>(c),
                    {static_cast<uint8_t>(lines[r][c]), static_cast<uint8_t>(r == 0 ? 0x0F : 0x07)});
    }
  }
  return t.Keys().ReadKey();
}

}  // namespace fennick::shell
