// The instrument maker's cursor: its 30 positions, the screen area each one highlights, the
// value cell of each parameter, and the moves of the arrow keys.
//
//   0..23  operator parameters: row index p = position / 2 (0 Attack .. 11 Scaling), operator 1
//          on even positions, operator 2 on odd ones; area on screen row p + 3, columns 28-33
//          (operator 1) or 43-48 (operator 2)
//   24     FreqModulation, row 15, columns 28-33      25  ModFeedback, row 16, columns 28-33
//   26     the name, row 18, columns 19-44
//   27     load, row 19, columns 2-10   28  save, columns 19-27   29  quit, columns 31-42
//
// Arrow moves ("stays" = no move):
//   from     Right        Left         Down     Up
//   0..21    other operator of the row  +2      -2 (0 and 1 stay)
//   22       23           23           24       20
//   23       22           22           stays    21
//   24, 25   stays        stays        +1       24: 22, 25: 24
//   26       stays        stays        28       25
//   27       28           29           stays    stays
//   28       29           27           stays    26
//   29       27           28           stays    26
#pragma once

namespace fennick::instruments {

inline constexpr int kCursorPositions = 30;
inline constexpr int kNamePosition = 26;
inline constexpr int kLoadPosition = 27;
inline constexpr int kSavePosition = 28;
inline constexpr int kQuitPosition = 29;

// A run of cells on one screen row; 1-based, both ends included.
struct ScreenSpan {
  int row = 0;
  int first = 0;
  int last = 0;
  friend bool operator==(const ScreenSpan&, const ScreenSpan&) = default;
};

// The highlighted area of a cursor position (0..29).
ScreenSpan CursorArea(int position);
// Where a parameter's value is written (index 0..25 of InstrumentParams): two columns,
// right-aligned; a three-digit value from a file takes the third column too.
ScreenSpan ValueCell(int index);

enum class CursorMove { Right, Left, Down, Up };
// The position an arrow key moves the cursor to (the same position when it stays).
int MoveParamCursor(int position, CursorMove move);

}  // namespace fennick::instruments
