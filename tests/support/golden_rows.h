// Golden screens as small text fixtures under tests/data/screens/: one line per screen row,
// "NN|" and the row's text (UTF-8, trailing blanks dropped). A test names the rows it owns; run
// the tests with FENNICK_UPDATE_GOLDENS=1 to write the fixtures from the screen as it is.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace fennick::testing {

inline std::string GoldenPath(const std::string& name) {
  return std::string(FENNICK_TEST_DATA_DIR) + "/screens/" + name;
}

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline std::vector<std::string> ScreenRows(const Harness& h, int firstRow, int lastRow) {
  std::vector<std::string> lines;
  for (int row = firstRow; row <= lastRow; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d|", row);
    lines.push_back(number + TrimRight(h.Row(row)));
  }
  return lines;
}

// Compares rows firstRow..lastRow of the screen with the fixture `name`.
inline void ExpectGoldenRows(const Harness& h, const std::string& name, int firstRow, int lastRow) {
  const std::vector<std::string> actual = ScreenRows(h, firstRow, lastRow);
  const std::string path = GoldenPath(name);
  if (std::getenv("FENNICK_UPDATE_GOLDENS") != nullptr) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& line : actual) out << line << '\n';
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden " << path << " (run with FENNICK_UPDATE_GOLDENS=1)";
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(TrimRight(line));
  ASSERT_EQ(expected.size(), actual.size()) << name;
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(expected[i], actual[i]) << name;
}

}  // namespace fennick::testing
