// The instrument maker's cursor: every arrow move of every position, and the screen areas.
#include <gtest/gtest.h>

#include <array>

#include "instruments/param_cursor.h"

namespace fennick {
namespace {

using instruments::CursorArea;
using instruments::CursorMove;
using instruments::MoveParamCursor;
using instruments::ScreenSpan;

// Right, Left, Down, Up from each position.
constexpr std::array<std::array<int, 4>, 30> kMoves = {{
    {1, 1, 2, 0},     {0, 0, 3, 1},     {3, 3, 4, 0},     {2, 2, 5, 1},     {5, 5, 6, 2},
    {4, 4, 7, 3},     {7, 7, 8, 4},     {6, 6, 9, 5},     {9, 9, 10, 6},    {8, 8, 11, 7},
    {11, 11, 12, 8},  {10, 10, 13, 9},  {13, 13, 14, 10}, {12, 12, 15, 11}, {15, 15, 16, 12},
    {14, 14, 17, 13}, {17, 17, 18, 14}, {16, 16, 19, 15}, {19, 19, 20, 16}, {18, 18, 21, 17},
    {21, 21, 22, 18}, {20, 20, 23, 19}, {23, 23, 24, 20}, {22, 22, 23, 21}, {24, 24, 25, 22},
    {25, 25, 26, 24}, {26, 26, 28, 25}, {28, 29, 27, 27}, {29, 27, 28, 26}, {27, 28, 29, 26},
}};

// Checks the move function against kMoves, one row per position and one column per arrow. The
// table can't be derived from a simple grid rule: Down from 23 stays at 23, Up from 24 goes to 22,
// Down from 26 goes to 28, and 27 to 29 form a ring for Left and Right.
TEST(ParamCursor, EveryArrowMoveOfEveryPosition) {
  // The order here has to match the columns of kMoves, since m indexes both.
  const CursorMove moves[] = {CursorMove::Right, CursorMove::Left, CursorMove::Down, CursorMove::Up};
  // kMoves has 30 rows, so a larger kCursorPositions needs new rows first, or the lookup reads
  // past the table.
  for (int from = 0; from < instruments::kCursorPositions; ++from) {
    for (int m = 0; m < 4; ++m) {
      EXPECT_EQ(MoveParamCursor(from, moves[m]), kMoves[static_cast<size_t>(from)][static_cast<size_t>(m)])
          << "from " << from << ", move " << m;
    }
  }
}

TEST(ParamCursor, AreasOfTheOperatorColumnsAndTheItemsBelow) {
  struct Case {
    int position;
    ScreenSpan area;
  };
  // Positions 0 to 23 come in pairs that share the first number, so 22 and 23 both have 14, with
  // the other two shifted by 15. Positions 24 to 26 have a first number of their own, and 27 to 29
  // share 19.
  for (Case c : {Case{0, {3, 28, 33}}, Case{1, {3, 43, 48}}, Case{22, {14, 28, 33}},
                 Case{23, {14, 43, 48}}, Case{24, {15, 28, 33}}, Case{25, {16, 28, 33}},
                 Case{26, {18, 19, 44}}, Case{27, {19, 2, 10}}, Case{28, {19, 19, 27}},
                 Case{29, {19, 31, 42}}}) {
    EXPECT_EQ(CursorArea(c.position), c.area) << c.position;
  }
}

}  // namespace
}  // namespace fennick
