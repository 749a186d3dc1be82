// Every reference script rendered through the chip must equal the die-level model's render,
// sample for sample at lag 0, on the scalar path and on the vector path (where there is one).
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

// Renders scripts/NAME.txt of a reference folder and compares it with renders/NAME.wav.
void ExpectMatchesRender(const fs::path& dir, const fs::path& script, opl2::Chip::Path path, size_t* samples = nullptr) {
  SCOPED_TRACE(script.filename().string());
  std::ifstream in(script);
  std::stringstream text;
  text << in.rdbuf();
  opl2::Script parsed;
  std::string error;
  ASSERT_TRUE(opl2::ParseScript(text.str(), parsed, error)) << error;
  std::vector<int16_t> ref;
  ASSERT_TRUE(opl2::ReadWav((dir / "renders" / script.stem()).string() + ".wav", ref, error)) << error;

  opl2::Chip chip;
  ASSERT_TRUE(chip.SetPath(path));
  std::vector<int16_t> got;
  opl2::RenderScript(parsed, chip, got);
  EXPECT_TRUE(got == ref) << Describe(got, ref);
  if (samples) *samples = got.size();
}

void ExpectFolderMatches(const fs::path& dir, opl2::Chip::Path path) {
  if (!fs::is_directory(dir / "scripts")) GTEST_SKIP() << "no reference renders at " << dir;
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(dir / "scripts"))
    if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty()) << "no scripts in " << dir / "scripts";
  for (const fs::path& script : scripts) ExpectMatchesRender(dir, script, path);
}

class Opl2Reference : public testing::TestWithParam<opl2::Chip::Path> {
 protected:
  void SetUp() override {
    if (GetParam() == opl2::Chip::Path::kVector && !opl2::Chip::HasVectorPath())
      GTEST_SKIP() << "no vector path in this build or on this processor";
  }
};

TEST_P(Opl2Reference, EveryScriptMatchesTheDieModelRender) { ExpectFolderMatches(OPL2_REFERENCE_DIR, GetParam()); }

// CSM mode (timer 1 keying every channel) has a folder of its own.
TEST_P(Opl2Reference, CsmScriptsMatchTheDieModelRender) { ExpectFolderMatches(fs::path(OPL2_REFERENCE_DIR) / "csm", GetParam()); }

// The long script runs past three wraps of the envelope counter (its T is back at 0 in samples
// 524 287, 1 048 573 and 1 572 859), which no shorter script reaches.
TEST_P(Opl2Reference, TheLongScriptStaysExactPastTheEnvelopeCounterWraps) {
  const fs::path dir = OPL2_REFERENCE_DIR;
  if (!fs::is_directory(dir / "scripts")) GTEST_SKIP() << "no reference renders at " << dir;
  const fs::path script = dir / "scripts" / "27_long40s.txt";
  ASSERT_TRUE(fs::exists(script)) << script;
  size_t samples = 0;
  ExpectMatchesRender(dir, script, GetParam(), &samples);
  EXPECT_GT(samples, 1'572'859u);
}

INSTANTIATE_TEST_SUITE_P(Paths, Opl2Reference, testing::Values(opl2::Chip::Path::kScalar, opl2::Chip::Path::kVector),
                         [](const testing::TestParamInfo<opl2::Chip::Path>& info) {
                           return info.param == opl2::Chip::Path::kScalar ? "Scalar" : "Vector";
                         });

}  // namespace
