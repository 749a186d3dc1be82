// opl-render SCRIPT OUT.wav: renders a chip script to a 16-bit mono WAV, one sample per chip sample
// (OPL2_PATH=scalar|vector picks the chip's path).
#include <cstdio>
#include <string>
#include <vector>

#include "opl2/chip.h"
#include "opl2/script.h"
#include "opl2/wav.h"
#include "script_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: opl-render SCRIPT OUT.wav\n");
    return 1;
  }
  opl2::Script script;
  std::string error;
  if (!opl_render::LoadScript(argv[1], script, error)) {
    std::fprintf(stderr, "opl-render: %s\n", error.c_str());
    return 1;
  }
  opl2::Chip chip;
  if (!opl_render::ChoosePath(chip, error)) {
    std::fprintf(stderr, "opl-render: %s\n", error.c_str());
    return 1;
  }
  std::vector<int16_t> samples;
  opl2::RenderScript(script, chip, samples);
  if (!opl2::WriteWav(argv[2], samples)) {
    std::fprintf(stderr, "opl-render: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
