// Cursor areas, value cells and arrow moves of the instrument maker.
#include "instruments/param_cursor.h"

#include "song/instrument_params.h"

namespace fennick::instruments {

namespace {

// These functions turn a cursor position or parameter index into screen cells, and an arrow key
// into the next position. They keep no state, so the result depends on the arguments alone.
// Operator parameters are computed from their number, with the lowest bit choosing the operator
// and the rest the row, while later positions come from fixed cases.
constexpr int kFirstValueRow = 3;
constexpr int kOperatorAreaColumn[2] = {28, 43};
constexpr int kOperatorValueColumn[2] = {30, 45};
constexpr int kAreaWidth = 6;
constexpr int kValueCellWidth = 3;

}  // namespace

ScreenSpan CursorArea(int position) {
  if (position < song::InstrumentParams::kFreqModulation) {
    const int column = kOperatorAreaColumn[position & 1];
    // Position 5 gives row 3 + 2 = 5 and columns 43 to 48; the - 1 is needed because the last
    // column is included.
    return {kFirstValueRow + position / 2, column, column + kAreaWidth - 1};
  }
  switch (position) {
    case song::InstrumentParams::kFreqModulation: return {15, 28, 33};
    case song::InstrumentParams::kModFeedback: return {16, 28, 33};
    case kNamePosition: return {18, 19, 44};
    case kLoadPosition: return {19, 2, 10};
    case kSavePosition: return {19, 19, 27};
    // Quit has no case of its own, so a position above 29 would also get its area.
    default: return {19, 31, 42};
  }
}

ScreenSpan ValueCell(int index) {
  int row = 0;
  int column = kOperatorValueColumn[0];
  if (index < song::InstrumentParams::kFreqModulation) {
    row = kFirstValueRow + index / 2;
    column = kOperatorValueColumn[index & 1];
  } else {
    // The column stays at operator 1's, and an index past FreqModulation gets row 16.
    row = index == song::InstrumentParams::kFreqModulation ? 15 : 16;
  }
  return {row, column, column + kValueCellWidth - 1};
}

int MoveParamCursor(int position, CursorMove move) {
  constexpr int kStays = -1;
  struct Moves {
    int right, left, down, up;
  };
  // Starting with four stays lets a position outside 0..29 come back unchanged.
  Moves m{kStays, kStays, kStays, kStays};
  if (position >= 0 && position <= 21) {
    // Flipping the lowest bit swaps 6 and 7 either way; down needs no check, since 20 and 21 lead
    // to 22 and 23.
    m = {position ^ 1, position ^ 1, position + 2, position >= 2 ? position - 2 : kStays};
  } else {
    switch (position) {
      case 22: m = {23, 23, 24, 20}; break;
      case 23: m = {22, 22, kStays, 21}; break;
      case 24: m = {kStays, kStays, 25, 22}; break;
      case 25: m = {kStays, kStays, 26, 24}; break;
      case 26: m = {kStays, kStays, 28, 25}; break;
      case 27: m = {28, 29, kStays, kStays}; break;
      case 28: m = {29, 27, kStays, 26}; break;
      case 29: m = {27, 28, kStays, 26}; break;
      default: break;
    }
  }
  int to = kStays;
  switch (move) {
    case CursorMove::Right: to = m.right; break;
    case CursorMove::Left: to = m.left; break;
    case CursorMove::Down: to = m.down; break;
    case CursorMove::Up: to = m.up; break;
  }
  return to == kStays ? position : to;
}

}  // namespace fennick::instruments
