// Text video memory of the emulated PC: 80 x 25 cells of a character byte (code page 437) and an
// attribute byte, row after row, exactly as the colour text screen holds them. Positions here are
// 0-based (row 0..24, column 0..79), as offsets into the memory are; the console counts from 1.
#pragma once

#include <array>
#include <cstdint>

namespace fennick::platform {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class VideoMemory {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  using Row = std::array<Cell, kColumns>;

  VideoMemory() { Fill(Cell{' ', 7}); }

  // Reads and writes of single cells and of whole rows; none of them moves a cursor. Writes
  // outside the screen are dropped and reads outside it give a blank, as a defensive measure for
  // callers computing positions.
  Cell Get(int row, int column) const {
    return Inside(row, column) ? cells_[Index(row, column)] : Cell{};
  }
  void Put(int row, int column, Cell cell) {
    if (Inside(row, column)) cells_[Index(row, column)] = cell;
  }
  void PutCharacter(int row, int column, uint8_t character) {
    if (Inside(row, column)) cells_[Index(row, column)].character = character;
  }
  void PutAttribute(int row, int column, uint8_t attribute) {
    if (Inside(row, column)) cells_[Index(row, column)].attribute = attribute;
  }
  Row GetRow(int row) const;
  void PutRow(int row, const Row& cells);
  void CopyRow(int from, int to);
  void Fill(Cell cell) { cells_.fill(cell); }

  const std::array<Cell, kColumns * kRows>& Cells() const { return cells_; }

 private:
  static bool Inside(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }
  static int Index(int row, int column) { return row * kColumns + column; }
  std::array<Cell, kColumns * kRows> cells_{};
};

}  // namespace fennick::platform
