// Whole-file replacement: writes land in the file a chain of links leads to and the links stay,
// loops are refused as loops, any name the file system takes can be written, and a replaced
// file keeps its permissions (its other hard links keep the old contents).
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace fennick::platform {
namespace {

namespace fs = std::filesystem;
using fennick::testing::TempDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every name under `dir`, folders included (links not followed), relative to it.
std::set<std::string> Tree(const std::string& dir, const std::string& prefix = "") {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = prefix + e.path().filename().string();
    names.insert(name);
    if (!e.is_symlink() && e.is_directory()) names.merge(Tree(e.path().string(), name + "/"));
  }
  return names;
}

const std::vector<uint8_t> kNew = {'n', 'e', 'w'};

TEST(FileReplacement, WritesTheFileAChainOfLinksLeadsToAndKeepsTheLinks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds, made in order
    std::string written;                                      // the name the save is given
    std::string target;                                       // the file that must change
  };
  const std::vector<Case> cases = {
      {"Relative", {{"sym.fnk", "real/target.fnk"}}, "sym.fnk", "real/target.fnk"},
      {"Absolute", {{"sym.fnk", "@/real/target.fnk"}}, "sym.fnk", "real/target.fnk"},
      // Each link's target is taken from its own directory, not from the first link's.
      {"Chain", {{"real/inner.fnk", "target.fnk"}, {"sub/mid.fnk", "../real/inner.fnk"}, {"sym.fnk", "sub/mid.fnk"}},
       "sym.fnk", "real/target.fnk"},
      {"ThroughALinkedFolder", {{"folder", "real"}, {"sym.fnk", "folder/target.fnk"}}, "sym.fnk", "real/target.fnk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("replace");
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "sub");
    Put(dir / "real/target.fnk", "old contents");
    for (const auto& [link, to] : c.links) {
      fs::create_symlink(to[0] == '@' ? dir.Path() + to.substr(1) : to, dir / link);
    }
    const std::set<std::string> before = Tree(dir.Path());

    std::string resolved;
    ASSERT_EQ(ResolveWriteTarget(dir / c.written, resolved), 0);
    EXPECT_TRUE(fs::equivalent(resolved, dir / c.target)) << resolved;
    ASSERT_EQ(ReplaceFile(dir / c.written, kNew), 0);
    EXPECT_EQ(Slurp(dir / c.target), "new");
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir / link).string(), to[0] == '@' ? dir.Path() + to.substr(1) : to);
    }
    EXPECT_EQ(Tree(dir.Path()), before);  // nothing new: no temporary file left, no link replaced
  }
}

TEST(FileReplacement, ALinkToAMissingFileCreatesItAndALoopIsSaidToBeOne) {
  TempDir dir("replace");
  fs::create_directories(dir / "real");
  fs::create_symlink("real/new.fnk", dir / "dangling.fnk");
  ASSERT_EQ(ReplaceFile(dir / "dangling.fnk", kNew), 0);
  EXPECT_EQ(Slurp(dir / "real/new.fnk"), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.fnk"));

  fs::create_symlink("loop.wav", dir / "loop.wav");
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  fs::create_symlink("missing/x.fnk", dir / "nodir.fnk");
  const std::set<std::string> before = Tree(dir.Path());
  EXPECT_EQ(ReplaceFile(dir / "loop.wav", kNew), ELOOP);
  EXPECT_EQ(ReplaceFile(dir / "a", kNew), ELOOP);
  EXPECT_EQ(ReplaceFile(dir / "nodir.fnk", kNew), ENOENT);
  EXPECT_EQ(Tree(dir.Path()), before);

  // In the program's own words.
  Dos dos;
  EXPECT_EQ(DosErrorText(dos.WriteFileSafely(dir / "loop.wav", kNew)), "symbolic link loop");
  EXPECT_EQ(DosErrorText(dos.WriteFileSafely(dir / "nodir.fnk", kNew)), "path not found");
}

// /dev/stdout and the other links of /proc name an open file by a text that is no path (a
// pipe's is "pipe:[N]"): written in place, where the system leads.
TEST(FileReplacement, ALinkToAnOpenPipeIsWrittenInPlace) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(ReplaceFile("/proc/self/fd/" + std::to_string(ends[1]), kNew), 0);
  ::close(ends[1]);
  char got[8] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 3);
  EXPECT_EQ(std::string(got), "new");
  ::close(ends[0]);
}

// The longest name a file system takes is written, new and over an old file, beside its own
// temporary file; its directory stays as it was apart from the file.
TEST(FileReplacement, ANameOf255BytesIsWrittenAndReplaced) {
  TempDir dir("replace");
  const std::string name = dir / (std::string(251, 'n') + ".fnk");
  ASSERT_EQ(fs::path(name).filename().string().size(), 255u);
  ASSERT_EQ(ReplaceFile(name, kNew), 0);
  EXPECT_EQ(Slurp(name), "new");
  Dos dos;
  ASSERT_EQ(dos.WriteFileSafely(name, std::vector<uint8_t>{'2'}), 0);
  EXPECT_EQ(Slurp(name), "2");
  EXPECT_EQ(Tree(dir.Path()), std::set<std::string>{fs::path(name).filename().string()});
}

TEST(FileReplacement, AReplacedFileKeepsItsPermissionsAndItsOtherHardLinksTheOldContents) {
  TempDir dir("replace");
  Put(dir / "song.fnk", "old contents");
  ::chmod((dir / "song.fnk").c_str(), 0640);
  fs::create_hard_link(dir / "song.fnk", dir / "other.fnk");
  ASSERT_EQ(ReplaceFile(dir / "song.fnk", kNew), 0);
  struct stat st{};
  ASSERT_EQ(::stat((dir / "song.fnk").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(dir / "song.fnk"), "new");
  EXPECT_EQ(Slurp(dir / "other.fnk"), "old contents");

  // Root may replace a file nobody may write, as the system lets root open it for writing.
  if (::geteuid() == 0) {
    ::chmod((dir / "song.fnk").c_str(), 0444);
    ASSERT_EQ(ReplaceFile(dir / "song.fnk", std::vector<uint8_t>{'r'}), 0);
    ASSERT_EQ(::stat((dir / "song.fnk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Slurp(dir / "song.fnk"), "r");
  }
}

TEST(FileReplacement, AnAbandonedReplacementLeavesTheOldFileAndNoTemporary) {
  TempDir dir("replace");
  Put(dir / "song.fnk", "old contents");
  {
    FileReplacement file;
    ASSERT_EQ(file.Open(dir / "song.fnk"), 0);
    ASSERT_EQ(file.Write(kNew), 0);
    EXPECT_FALSE(file.Temporary().empty());
    // Short, so that it fits beside any name.
    EXPECT_LE(fs::path(file.Temporary()).filename().string().size(), 16u);
    EXPECT_TRUE(fs::exists(file.Temporary()));
  }
  EXPECT_EQ(Slurp(dir / "song.fnk"), "old contents");
  EXPECT_EQ(Tree(dir.Path()), std::set<std::string>{"song.fnk"});
  EXPECT_EQ(ReplaceFile(dir.Path(), kNew), EISDIR);
}

}  // namespace
}  // namespace fennick::platform
