// The quick help's second page (PgDn from the quick help): every key Fennick adds to its
// classic keys, and every second key a terminal that cannot send a key offers instead, made from
// the main screen's keys in words (shell/main_keys.h) and the host's second keys, so it cannot
// fall behind the key tables.
#pragma once

#include <string>
#include <vector>

#include "platform/key_help.h"

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

// Whether `key` is one of the main screen's classic keys (those Fennick has always had).
bool IsClassicKey(platform::KeyEvent key);
// The page's 25 lines (code page 437, 80 columns each).
std::vector<std::string> AddedKeysPage(const std::vector<platform::SecondKeyWords>& secondKeys);
// Shows the page; the key that ends it is returned (PgUp goes back to the quick help).
platform::KeyEvent ShowAddedKeys(Tracker& t);

}  // namespace fennick::shell
