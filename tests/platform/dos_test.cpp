// DOS file services on POSIX: the failure codes, safe whole-file writes, directory search.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace fennick::platform {
namespace {

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fennick-dos-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  void MakeFile(const std::string& name, const std::string& content) {
    std::ofstream(dir + "/" + name, std::ios::binary) << content;
  }
  std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string dir;
  Dos dos;
};

TEST_F(DosTest, OpenFailuresCarryTheirDosCodes) {
  DosFile f;
  EXPECT_EQ(dos.OpenForReading(dir + "/missing.fnk", f), dos_error::kFileNotFound);
  EXPECT_EQ(dos.OpenForReading(dir + "/nodir/x.fnk", f), dos_error::kPathNotFound);
  EXPECT_EQ(dos.OpenForReading(dir, f), dos_error::kAccessDenied);
  EXPECT_EQ(dos.CreateFile(dir + "/nodir/x.fnk", f), dos_error::kPathNotFound);
  EXPECT_EQ(dos.ChangeDirectory(dir + "/nodir"), dos_error::kPathNotFound);
}

TEST_F(DosTest, BlockReadPastTheEndIs100AndAFullDeviceIs101) {
  MakeFile("short", "abc");
  DosFile f;
  ASSERT_EQ(dos.OpenForReading(dir + "/short", f), 0);
  char buffer[8];
  EXPECT_EQ(dos.BlockRead(f, buffer, 2), 0);
  EXPECT_EQ(dos.BlockRead(f, buffer, 2), dos_error::kReadPastEnd);
  ASSERT_EQ(dos.Seek(f, 0), 0);
  EXPECT_EQ(dos.BlockRead(f, buffer, 3), 0);
  EXPECT_EQ(dos.Close(f), 0);

  DosFile full;
  ASSERT_EQ(dos.CreateFile("/dev/full", full), 0);
  EXPECT_EQ(dos.BlockWrite(full, buffer, 3), dos_error::kDiskFull);
}

TEST_F(DosTest, SafeWriteReplacesAFileOnlyWhenComplete) {
  MakeFile("song.fnk", "old contents");
  std::vector<uint8_t> bytes{'n', 'e', 'w'};
  EXPECT_EQ(dos.WriteFileSafely(dir + "/song.fnk", bytes), 0);
  EXPECT_EQ(Slurp(dir + "/song.fnk"), "new");
  EXPECT_EQ(dos.WriteFileSafely(dir + "/nodir/song.fnk", bytes), dos_error::kPathNotFound);
  EXPECT_EQ(dos.WriteFileSafely(dir, bytes), dos_error::kAccessDenied);
  // No temporary file is left behind.
  DirEntry e;
  int count = 0;
  for (bool ok = dos.FindFirst(dir + "/*", dos_attr::kHidden, e); ok; ok = dos.FindNext(e)) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(DosTest, SafeWriteToADeviceWritesInPlaceAndReportsAFullDisk) {
  std::vector<uint8_t> bytes(100, 1);
  EXPECT_EQ(dos.WriteFileSafely("/dev/full", bytes), dos_error::kDiskFull);
  EXPECT_EQ(dos.WriteFileSafely("/dev/null", bytes), 0);
  struct stat st{};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(DosTest, ReadWholeFile) {
  MakeFile("a.bin", std::string("\0\1\2", 3));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(dos.ReadWholeFile(dir + "/a.bin", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_EQ(dos.ReadWholeFile(dir + "/b.bin", bytes), dos_error::kFileNotFound);
}

TEST_F(DosTest, FindFollowsTheMaskAndTheAttributeRules) {
  MakeFile("one.fnk", "1");
  MakeFile("TWO.FNK", "22");
  MakeFile("three.mod", "333");
  MakeFile(".hidden.fnk", "4");
  ::mkdir((dir + "/sub.fnk").c_str(), 0755);
  auto list = [&](const std::string& mask, uint8_t attr) {
    std::vector<std::string> names;
    DirEntry e;
    for (bool ok = dos.FindFirst(dir + "/" + mask, attr, e); ok; ok = dos.FindNext(e)) names.push_back(e.name);
    return names;
  };
  EXPECT_EQ(list("*.fnk", 0), (std::vector<std::string>{"TWO.FNK", "one.fnk"}));
  EXPECT_EQ(list("*.fnk", dos_attr::kDirectory),
            (std::vector<std::string>{"..", "TWO.FNK", "one.fnk", "sub.fnk"}));
  EXPECT_EQ(list("t??ee.*", 0), (std::vector<std::string>{"three.mod"}));
  EXPECT_EQ(list("*.*", dos_attr::kHidden).size(), 4u);
  DirEntry e;
  ASSERT_TRUE(dos.FindFirst(dir + "/three.mod", 0, e));
  EXPECT_EQ(e.size, 3u);
  EXPECT_EQ(e.attribute & dos_attr::kDirectory, 0);
}

TEST(DosMask, ExtensionsMatchAfterTheLastDot) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {{"*.fnk", "my.song.fnk", true}, {"*.fnk", "fnk", false},  {"*.*", "README", true},
               {"*", "a.b", true},             {"?.ins", "a.ins", true}, {"?.ins", "ab.ins", false},
               {"*.mod", "x.MOD", true},       {"a*", "b", false}};
  for (const auto& c : cases) EXPECT_EQ(Dos::MatchMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(DosPaths, ExpandNameFoldsDotsAgainstTheCurrentDirectory) {
  Dos dos;
  EXPECT_EQ(dos.ExpandName("/a/b/../c/./d.fnk"), "/a/c/d.fnk");
  EXPECT_EQ(dos.ExpandName("x.fnk"), dos.CurrentDirectory() + "/x.fnk");
  EXPECT_EQ(dos.ExpandName("/.."), "/");
}

}  // namespace
}  // namespace fennick::platform
