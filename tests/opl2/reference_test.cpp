// Every reference script rendered through the chip must equal the die-level model's render,
// sample for sample at lag 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "opl2/chip.h"
#include "opl2/script.h"
#include "opl2/wav.h"

namespace {

namespace fs = std::filesystem;

std::string Describe(const std::vector<int16_t>& got, const std::vector<int16_t>& ref) {
  const size_t n = std::max(got.size(), ref.size());
  size_t same = 0, first = n;
  double sq = 0;
  for (size_t i = 0; i < n; ++i) {
    const int a = i < got.size() ? got[i] : 0, b = i < ref.size() ? ref[i] : 0;
    if (a == b) ++same;
    else if (first == n) first = i;
    sq += double(a - b) * double(a - b);
  }
  std::ostringstream s;
  s << 100.0 * double(same) / double(n ? n : 1) << "% identical, rms "
    << 20 * std::log10(std::sqrt(sq / double(n ? n : 1)) / 32768) << " dBFS, first difference at " << first
    << " (length " << got.size() << " vs " << ref.size() << ")";
  if (first < n) {
    s << "; ours/ref from " << (first >= 2 ? first - 2 : 0) << ":";
    for (size_t i = first >= 2 ? first - 2 : 0; i < std::min(n, first + 6); ++i)
      s << " " << (i < got.size() ? got[i] : 0) << "/" << (i < ref.size() ? ref[i] : 0);
  }
  return s.str();
}

TEST(Opl2Reference, EveryScriptMatchesTheDieModelRender) {
  const fs::path dir = OPL2_REFERENCE_DIR;
  if (!fs::is_directory(dir / "scripts")) GTEST_SKIP() << "no reference renders at " << dir;
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(dir / "scripts"))
    if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty()) << "no scripts in " << dir / "scripts";

  for (const fs::path& path : scripts) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    opl2::Script script;
    std::string error;
    ASSERT_TRUE(opl2::ParseScript(text.str(), script, error)) << error;
    std::vector<int16_t> ref;
    ASSERT_TRUE(opl2::ReadWav((dir / "renders" / path.stem()).string() + ".wav", ref, error)) << error;

    opl2::Chip chip;
    std::vector<int16_t> got;
    opl2::RenderScript(script, chip, got);
    EXPECT_TRUE(got == ref) << Describe(got, ref);
  }
}

}  // namespace
