// The main screen's keys in words, beside the key tables of program.cpp: the manual's table of
// them is made from this list, and the list is checked against the tables.
#pragma once

#include "platform/key_help.h"

namespace fennick::shell {

const platform::KeySection& MainScreenKeys();

}  // namespace fennick::shell
