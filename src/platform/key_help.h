// What a key does, as a person reads it: the text the manual's key tables are made from. Each
// room that binds keys keeps its list beside its key tables, with the codes each entry stands
// for, so that a key bound without a word (or a word left for a key no longer bound) is found.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace fennick::platform {

struct KeyHelp {
  std::string_view keys;    // as they are typed: "F2", "Alt-1 .. Alt-9"
  std::string_view action;  // what they do
  // The codes the keys give; empty for a whole class of keys (the note keys, letters typed).
  std::vector<KeyEvent> codes;
};

// One section of the keys: a screen or mode and its keys.
struct KeySection {
  std::string_view title;
  std::vector<KeyHelp> keys;
};

// A second key as the program tells it: what is typed, and the key it is read as.
struct SecondKeyWords {
  std::string keys;
  KeyEvent standsFor;
};

// The keys of `bound` no entry of `help` names, then the named keys that `bound` lacks.
inline std::vector<KeyEvent> KeysWithoutHelp(const std::vector<KeyEvent>& bound, const std::vector<KeyHelp>& help) {
  std::vector<KeyEvent> named, missing;
  for (const KeyHelp& h : help) named.insert(named.end(), h.codes.begin(), h.codes.end());
  for (const KeyEvent& k : bound) {
    if (std::find(named.begin(), named.end(), k) == named.end()) missing.push_back(k);
  }
  for (const KeyEvent& k : named) {
    if (std::find(bound.begin(), bound.end(), k) == bound.end()) missing.push_back(k);
  }
  return missing;
}

}  // namespace fennick::platform
