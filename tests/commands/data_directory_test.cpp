// The program's data found beside its own file: ../share/fennick in an installed or unpacked
// tree, the build's link to the checkout's examples in a build tree, nothing elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "commands/data_directory.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;

TEST(DataDirectory, FoundBesideTheProgram) {
  const fs::path root = fs::path(::testing::TempDir()) / ("fennick_data_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path tree = root / "unpacked" / "usr";
  fs::create_directories(tree / "bin");
  fs::create_directories(tree / "share" / "fennick");
  std::ofstream(tree / "share" / "fennick" / "template.fnk") << "FnKt";
  const fs::path build = root / "build";
  fs::create_directories(build);
  fs::create_directory_symlink(FENNICK_EXAMPLES_DIR, build / "fennick-examples");
  fs::create_directories(root / "elsewhere" / "bin");
  fs::create_directories(root / "elsewhere" / "share" / "fennick");  // no template: not the data

  EXPECT_EQ(commands::DataDirectoryFor((tree / "bin" / "fennick").string()),
            fs::canonical(tree / "share" / "fennick").string());
  EXPECT_EQ(commands::DataDirectoryFor((build / "fennick").string()), fs::canonical(FENNICK_EXAMPLES_DIR).string());
  EXPECT_EQ(commands::DataDirectoryFor((root / "elsewhere" / "bin" / "fennick").string()), "");
  fs::remove_all(root);
}

TEST(DataDirectory, TheTestProgramsBuildTreeHasTheExamples) {
  // The tests run from the build tree, as the program does there.
  const std::string found = commands::DataDirectoryFor(FENNICK_BUILD_DIR "/fennick");
  EXPECT_EQ(found, fs::canonical(FENNICK_EXAMPLES_DIR).string());
}

}  // namespace
}  // namespace fennick
