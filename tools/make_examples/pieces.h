// The example pieces, each composed in code.
#pragma once

#include "song/song.h"

namespace fennick::examples {

song::Song NightDrive();    // synth pop, four to the floor, 125 beats a minute
song::Song BlueHour();      // a swung jazz ballad, the swing made by alternating row lengths
song::Song HarvestWaltz();  // a folk waltz in three, bars of six rows, ending in a ritardando

}  // namespace fennick::examples
