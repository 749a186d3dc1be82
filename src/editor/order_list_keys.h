// The keys of the order-list mode (Alt-O) in words, for the manual's table of them.
#pragma once

#include "platform/key_help.h"

namespace fennick::editor {

const platform::KeySection& OrderListKeys();

}  // namespace fennick::editor
