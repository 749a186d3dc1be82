// Text beside and below the 80 x 25 screen, for a host whose screen has room around it (a large
// terminal): the program fills two panels, the host shows what fits and never lets them touch
// the screen's own cells or its frame. A host without such room ignores them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/video_memory.h"

namespace fennick::platform {

// A block of cells, row after row; 0-based positions, writes outside it dropped.
struct TextPanel {
  int columns = 0;
  int rows = 0;
  std::vector<Cell> cells;

  void Reset(int newColumns, int newRows) {
    columns = newColumns;
    rows = newRows;
    cells.assign(static_cast<size_t>(columns * rows), Cell{' ', 7});
  }
  void Put(int row, int column, std::string_view text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      if (row < 0 || row >= rows || c < 0 || c >= columns) continue;
      cells[static_cast<size_t>(row * columns + c)] = {static_cast<uint8_t>(text[i]), attribute};
    }
  }
  Cell At(int row, int column) const { return cells[static_cast<size_t>(row * columns + column)]; }
  friend bool operator==(const TextPanel&, const TextPanel&) = default;
};

struct ExtraRoom {
  TextPanel beside;  // right of the screen, from its top
  TextPanel below;   // under the screen, as wide as it
  friend bool operator==(const ExtraRoom&, const ExtraRoom&) = default;
};

// How much room the host has: columns and rows beside the screen, and below it.
struct RoomSize {
  int besideColumns = 0, besideRows = 0;
  int belowColumns = 0, belowRows = 0;
  friend bool operator==(const RoomSize&, const RoomSize&) = default;
};

}  // namespace fennick::platform
