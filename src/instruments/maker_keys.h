// The instrument maker's keys in words, beside its key tables: the manual's table of them is
// made from this list, and the list is checked against the tables.
#pragma once

#include <vector>

#include "platform/key_help.h"

namespace fennick::instruments {

const platform::KeySection& InstrumentMakerKeys();

// The keys the maker's tables bind (the note keys and the other characters aside).
std::vector<platform::KeyEvent> InstrumentMakerBoundKeys();

}  // namespace fennick::instruments
