// make-examples: writes the examples folder (instrument files, the template, the songs), or
// prints the figures the sounds are tuned by.
//
//   make-examples DIR             write everything below DIR (normally examples/)
//   make-examples --measure TMP   render every sound and song headless and print their figures,
//                                 using TMP for the song files the renders read
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "example_files.h"
#include "measure.h"

namespace {

int Write(const std::filesystem::path& dir) {
  for (const auto& file : fennick::examples::ExampleFiles()) {
    const std::filesystem::path path = dir / file.path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make-examples: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), file.bytes.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--measure") return fennick::examples::PrintMeasurements(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return Write(argv[1]);
    std::fprintf(stderr, "usage: make-examples DIR | make-examples --measure TMPDIR\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-examples: %s\n", e.what());
    return 1;
  }
}
