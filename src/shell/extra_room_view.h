// What a large terminal shows around the 80 x 25 screen: the whole order list beside it (from
// kOrderColumns columns of room, a terminal of 119 columns) and the instruments below it (from
// kInstrumentRows rows of room, a terminal of 37 rows), both following live play: the playing
// position and the instruments the voices hold are marked as they change.
//
//   order list   "Order list  length 12  restart 0", then eight positions a line (pattern
//                numbers in hexadecimal); the editor's position in inverse, the playing one in
//                yellow on blue, the restart position after a triangle; a song longer than the
//                room scrolls to keep the marked position in view
//   instruments  four columns of eight: number and name; the current one in inverse, those that
//                cannot sound in dark grey, those a voice holds during live play in yellow
#pragma once

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

inline constexpr int kOrderColumns = 36;
inline constexpr int kInstrumentRows = 9;

// Fills the machine's panels for the room the host has now (empty panels where it has none).
void ShowExtraRoom(Tracker& t);

}  // namespace fennick::shell
