// The file requester's keys in words, for the manual's table of them.
#pragma once

#include "platform/key_help.h"

namespace fennick::filereq {

const platform::KeySection& FileRequesterKeys();

}  // namespace fennick::filereq
