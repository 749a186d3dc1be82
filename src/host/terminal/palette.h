// The 16 text colours of the VGA, and where they fall in the terminal's colour sets: the nearest
// entries of xterm's 256-colour palette, and the eight ANSI colours (bright ones by bold).
#pragma once

#include <array>
#include <cstdint>

namespace fennick::host {

struct Rgb {
  int r, g, b;
};

// The VGA's default text palette, colour 0 (black) to 15 (white).
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// xterm's palette from index 16: a 6 x 6 x 6 cube with these levels, then 24 greys 8, 18, ... 238.
constexpr std::array<int, 6> kXtermCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr Rgb Xterm256Colour(int index) {
  if (index >= 232) {
    int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  int i = index - 16;
  return {kXtermCubeLevels[i / 36], kXtermCubeLevels[(i / 6) % 6], kXtermCubeLevels[i % 6]};
}

constexpr int ColourDistance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The xterm-256 index nearest to a colour, among the cube and the greys (indexes 16..255, whose
// values are fixed; 0..15 follow the user's theme).
constexpr int NearestXterm256(Rgb c) {
  int best = 16;
  for (int i = 17; i < 256; ++i) {
    if (ColourDistance(Xterm256Colour(i), c) < ColourDistance(Xterm256Colour(best), c)) best = i;
  }
  return best;
}

constexpr std::array<int, 16> MakeVgaToXterm256() {
  std::array<int, 16> table{};
  for (int i = 0; i < 16; ++i) table[i] = NearestXterm256(kVgaPalette[i]);
  return table;
}
constexpr std::array<int, 16> kVgaToXterm256 = MakeVgaToXterm256();

// The VGA numbers colours blue = 1, green = 2, red = 4; ANSI (and curses) red = 1, green = 2,
// blue = 4. The intensity bit (8) is the bright half of a 16-colour terminal, or bold on an
// 8-colour one.
constexpr int VgaToAnsi(int vga) {
  return ((vga & 1) << 2) | (vga & 2) | ((vga & 4) >> 2) | (vga & 8);
}

}  // namespace fennick::host
