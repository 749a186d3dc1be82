// opl-compare SCRIPT REF.wav [SCRIPT REF.wav ...]: renders each script and compares it with the
// reference sample by sample at lag 0: fraction identical, RMS difference in dBFS, first
// differing sample with the values around it. Exit status 0 only when all are identical.
// OPL2_PATH=scalar|vector picks the chip's path.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "opl2/chip.h"
#include "opl2/script.h"
#include "opl2/wav.h"
#include "script_file.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: opl-compare SCRIPT REF.wav [SCRIPT REF.wav ...]\n");
    return 1;
  }
  bool allEqual = true;
  for (int a = 1; a + 1 < argc; a += 2) {
    opl2::Script script;
    std::string error;
    std::vector<int16_t> ref, got;
    if (!opl_render::LoadScript(argv[a], script, error) || !opl2::ReadWav(argv[a + 1], ref, error)) {
      std::fprintf(stderr, "opl-compare: %s\n", error.c_str());
      return 1;
    }
    opl2::Chip chip;
    if (!opl_render::ChoosePath(chip, error)) {
      std::fprintf(stderr, "opl-compare: %s\n", error.c_str());
      return 1;
    }
    opl2::RenderScript(script, chip, got);
    const size_t n = std::max(ref.size(), got.size());
    size_t same = 0, first = n;
    double sq = 0;
    for (size_t i = 0; i < n; ++i) {
      const int x = i < got.size() ? got[i] : 0, y = i < ref.size() ? ref[i] : 0;
      if (x == y) ++same;
      else if (first == n) first = i;
      sq += double(x - y) * double(x - y);
    }
    const double rms = n ? std::sqrt(sq / double(n)) : 0;
    const std::string name = argv[a];
    std::printf("%-40s %8.4f%% identical  rms %7.1f dBFS  first diff %s  (len %zu/%zu)\n",
                name.substr(name.find_last_of('/') + 1).c_str(), n ? 100.0 * double(same) / double(n) : 100.0,
                rms > 0 ? 20 * std::log10(rms / 32768) : -INFINITY,
                first == n ? "-" : std::to_string(first).c_str(), got.size(), ref.size());
    if (first != n) {
      allEqual = false;
      const size_t lo = first >= 4 ? first - 4 : 0;
      std::printf("   idx   ours    ref\n");
      for (size_t i = lo; i < std::min(n, first + 8); ++i)
        std::printf("  %6zu %6d %6d%s\n", i, i < got.size() ? got[i] : 0, i < ref.size() ? ref[i] : 0,
                    (i < got.size() ? got[i] : 0) != (i < ref.size() ? ref[i] : 0) ? "  *" : "");
    }
  }
  return allEqual ? 0 : 2;
}
