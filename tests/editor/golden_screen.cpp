// Writing, reading and comparing golden screens.
#include "editor/golden_screen.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/cp437.h"

namespace fennick::testing {

namespace {

// Each attribute should be listed once, with a letter of its own: LetterFor takes the first match,
// and two attributes sharing a letter would look the same in a golden. The letter '?' is taken, as
// it stands for an attribute with no entry.
struct LegendEntry {
  uint8_t attribute;
  char letter;
  const char* meaning;
};

// These entries go into the first line of each golden in this order, used or not, so adding,
// removing or moving one makes the existing files differ until they are rewritten.
constexpr std::array<LegendEntry, 14> kLegend = {{
    {0x07, '.', "light grey on black"},
    {0x00, '0', "black on black"},
    {0x0F, 'W', "white on black"},
    {0x08, 'd', "dark grey on black"},
    {0x1F, '#', "white on blue (highlight)"},
    {0x09, 'L', "light blue on black"},
    {0x01, 'b', "blue on black"},
    {0x70, 'I', "black on light grey (cursor row)"},
    {0x37, 'c', "light grey on cyan"},
    {0x39, 'M', "light blue on cyan"},
    {0x31, 'm', "blue on cyan"},
    {0x0C, 'R', "light red on black"},
    {0x0E, 'Y', "yellow on black"},
    {0x0A, 'G', "light green on black"},
}};

// Colours of the screens added later (the marked block, the pages): named in a file's legend
// only when its screen holds them, so that the older files read as they always have.
constexpr std::array<LegendEntry, 4> kLaterLegend = {{
    {0x5F, 'B', "white on magenta (marked block)"},
    {0x57, 'k', "light grey on magenta (marked block)"},
    {0x1E, 'y', "yellow on blue"},
    {0x17, 'g', "light grey on blue"},
}};

bool ScreenUses(const Harness& h, uint8_t attribute) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (h.Attribute(row, column) == attribute) return true;
    }
  }
  return false;
}

// The '?' for an unlisted attribute is a signal, which MatchesGoldenScreen looks for before it
// builds the image.
char LetterFor(uint8_t attribute) {
  for (const auto& entry : kLegend) {
    if (entry.attribute == attribute) return entry.letter;
  }
  for (const auto& entry : kLaterLegend) {
    if (entry.attribute == attribute) return entry.letter;
  }
  return '?';
}

// Padding 7 to "07" makes the cells of rows 1 to 25 start in the same column of the file.
std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string GoldenPath(std::string_view name) {
  return std::string(FENNICK_TEST_DATA_DIR) + "/screens/" + std::string(name) + ".txt";
}

// The newline ending the last line adds no empty line: "a\nb\n" gives two entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string ScreenImage(const Harness& h) {
  std::string out = "# legend:";
  for (const auto& entry : kLegend) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", entry.attribute);
    out += std::string(" ") + entry.letter + "=" + hex;
  }
  for (const auto& entry : kLaterLegend) {
    // A screen without a 0x5F cell gets no "B=5F" in its legend.
    if (!ScreenUses(h, entry.attribute)) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", entry.attribute);
    out += std::string(" ") + entry.letter + "=" + hex;
  }
  out += "\ntext\n";
  // The closing bar keeps blanks at the end of a row visible in the file.
  for (int row = 1; row <= 25; ++row) out += TwoDigits(row) + "|" + h.Row(row) + "|\n";
  out += "attributes\n";
  for (int row = 1; row <= 25; ++row) {
    out += TwoDigits(row) + "|";
    for (int column = 1; column <= 80; ++column) out += LetterFor(h.Attribute(row, column));
    out += "|\n";
  }
  const auto cursor = h.Cursor();
  if (cursor.Visible()) {
    // The harness counts the cursor from 0, the file from 1: row 15, column 7 is written as
    // "cursor row 16 column 8".
    out += "cursor row " + std::to_string(cursor.row + 1) + " column " +
           std::to_string(cursor.column + 1) + "\n";
  } else {
    out += "cursor hidden\n";
  }
  return out;
}

::testing::AssertionResult MatchesGoldenScreen(const Harness& h, std::string_view name) {
  // This comes before the update branch, so a rewrite too is refused while a cell has no letter,
  // and no '?' gets into the attribute rows of a golden.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (LetterFor(h.Attribute(row, column)) == '?') {
        return ::testing::AssertionFailure()
               << "attribute " << int(h.Attribute(row, column)) << " at row " << row
               << ", column " << column << " has no legend letter";
      }
    }
  }
  const std::string actual = ScreenImage(h);
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("FENNICK_UPDATE_GOLDENS");
  // Just the exact value "1" rewrites; unset, empty or "0" compares.
  if (update && std::string_view(update) == "1") {
    // Binary mode here and in the read below keeps line ends untranslated, since the comparison is
    // byte for byte.
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return ::testing::AssertionFailure()
           << "no golden " << path << " (FENNICK_UPDATE_GOLDENS=1 writes it); the screen is:\n"
           << actual;
  }
  std::stringstream expected;
  expected << file.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  auto want = Lines(expected.str());
  auto got = Lines(actual);
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << ":\n";
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w != g) failure << "  golden: " << w << "\n  actual: " << g << "\n";
  }
  return failure;
}

}  // namespace fennick::testing
