// Compares two `tmux capture-pane -e -N` captures cell by cell: each cell's character, its
// background, its attributes and, where a character is drawn, its foreground. A blank's
// foreground shows nowhere (a terminal may have written the blank or erased it), so it is left
// out of the comparison; and a blank erased to the terminal's own colours (tmux leaves such
// cells out of a capture) stands for a blank on black: drawing through curses erased some of
// the screen's black blanks where drawing them writes them. Exit 0 when the screens are the
// same, 1 with the first cells that differ, 2 when a file cannot be read.
//   capture_cells EXPECTED ACTUAL
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Cell {
  std::string character;  // UTF-8
  std::string fg = "default", bg = "default";
  unsigned attributes = 0;  // SGR 1..9 as bits
  bool Blank() const { return character == " " && !(attributes & (1u << 4 | 1u << 7)); }  // not underlined, reversed
  bool Erased() const { return Blank() && bg == "default"; }
  bool operator==(const Cell& o) const {
    if ((Erased() && o.Blank() && o.bg == "256:16") || (o.Erased() && Blank() && bg == "256:16")) return true;
    return character == o.character && bg == o.bg && attributes == o.attributes && (Blank() || fg == o.fg);
  }
};

// Applies the parameters of one SGR sequence ("38;5;248", "0", "") to the current style.
void ApplySgr(const std::string& parameters, Cell& style) {
  std::vector<int> p;
  std::stringstream in(parameters);
  for (std::string part; std::getline(in, part, ';');) p.push_back(part.empty() ? 0 : std::stoi(part));
  if (p.empty()) p.push_back(0);
  for (size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    auto colour = [&](std::string& into) {
      if (i + 2 < p.size() && p[i + 1] == 5) {
        into = "256:" + std::to_string(p[i + 2]);
        i += 2;
      } else if (i + 4 < p.size() && p[i + 1] == 2) {
        into = "rgb:" + std::to_string(p[i + 2]) + "," + std::to_string(p[i + 3]) + "," + std::to_string(p[i + 4]);
        i += 4;
      }
    };
    if (n == 0) {
      style = Cell{};
    } else if (n >= 1 && n <= 9) {
      style.attributes |= 1u << n;
    } else if (n >= 21 && n <= 29) {
      style.attributes &= ~(1u << (n - 20));
      if (n == 22) style.attributes &= ~(1u << 2);
    } else if (n >= 30 && n <= 37) {
      style.fg = "8:" + std::to_string(n - 30);
    } else if (n == 38) {
      colour(style.fg);
    } else if (n == 39) {
      style.fg = "default";
    } else if (n >= 40 && n <= 47) {
      style.bg = "8:" + std::to_string(n - 40);
    } else if (n == 48) {
      colour(style.bg);
    } else if (n == 49) {
      style.bg = "default";
    } else if (n >= 90 && n <= 97) {
      style.fg = "8:" + std::to_string(n - 90 + 8);
    } else if (n >= 100 && n <= 107) {
      style.bg = "8:" + std::to_string(n - 100 + 8);
    }
  }
}

bool Read(const char* path, std::vector<std::vector<Cell>>& rows) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  Cell style;
  rows.emplace_back();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
    } else if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
      if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), style);
      i = end + 1;
    } else {
      const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
      Cell cell = style;
      cell.character = text.substr(i, length);
      rows.back().push_back(cell);
      i += length;
    }
  }
  if (!rows.empty() && rows.back().empty()) rows.pop_back();  // the capture's last line end
  return true;
}

std::string Describe(const Cell& c) {
  return "'" + c.character + "' fg " + c.fg + " bg " + c.bg + " attributes " + std::to_string(c.attributes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: capture_cells EXPECTED ACTUAL\n";
    return 2;
  }
  std::vector<std::vector<Cell>> expected, actual;
  if (!Read(argv[1], expected) || !Read(argv[2], actual)) {
    std::cerr << "capture_cells: cannot read the captures\n";
    return 2;
  }
  // The cells tmux left out at a row's end, and the rows it left out at the bottom, are erased.
  size_t width = 0, height = std::max(expected.size(), actual.size());
  for (const auto* screen : {&expected, &actual}) {
    for (const auto& row : *screen) width = std::max(width, row.size());
  }
  for (auto* screen : {&expected, &actual}) {
    screen->resize(height);
    for (auto& row : *screen) row.resize(width, Cell{" "});
  }
  int shown = 0;
  for (size_t r = 0; r < std::min(expected.size(), actual.size()) && shown < 10; ++r) {
    if (expected[r].size() != actual[r].size()) {
      std::cout << "row " << r + 1 << ": " << expected[r].size() << " cells expected, " << actual[r].size() << "\n";
      ++shown;
      continue;
    }
    for (size_t c = 0; c < expected[r].size() && shown < 10; ++c) {
      if (expected[r][c] == actual[r][c]) continue;
      std::cout << "row " << r + 1 << ", column " << c + 1 << ": expected " << Describe(expected[r][c]) << ", got "
                << Describe(actual[r][c]) << "\n";
      ++shown;
    }
  }
  return shown == 0 ? 0 : 1;
}
