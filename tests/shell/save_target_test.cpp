// Where a save lands, from the keys and the command line: Alt-S and Ctrl-S through a symbolic
// link write the file it leads to, the commands write 255-byte names, and a file the user may not write
// is refused with the old one kept (checked as an ordinary user: under root this test program
// starts itself again as user 65534).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "song/compressed_file.h"
#include "song/module_file.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using testing::Harness;
using testing::TempDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<uint8_t> Bytes(const std::string& path) {
  const std::string text = Slurp(path);
  return {text.begin(), text.end()};
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(SaveTarget, AltSAndCtrlSThroughALinkWriteItsTargetAndTheLinkStays) {
  TempDir dir("target");
  fs::create_directories(dir / "real");
  Put(dir / "real/target.fnk", "old contents");
  fs::create_symlink("real/target.fnk", dir / "sym.fnk");
  fs::create_symlink("real/packed.cfnk", dir / "sym.cfnk");  // its target is not there yet

  Harness h;
  h.BootAndRun();
  ASSERT_EQ(h.tracker.Files().ChangeDirectory(dir.Path()), 0);
  h.tracker.editor.WorkPattern.At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};
  h.Ext(key::kAltS).Type("sym.fnk").Key(key::kEnter).Run();
  EXPECT_EQ(h.Text(4, 1, 27), "Saved sym.fnk, 3 983 bytes ") << "the name as typed, not the link's target";
  EXPECT_EQ(Bytes(dir / "real/target.fnk"), song::WriteModule(h.tracker.song));
  h.Key(key::kCtrlS).Type("sym.cfnk").Key(key::kEnter).Run();
  EXPECT_EQ(Bytes(dir / "real/packed.cfnk"), song::WriteCompressed(h.tracker.song, song::kAllChannelsOn).contents.bytes);
  EXPECT_TRUE(fs::is_symlink(dir / "sym.fnk"));
  EXPECT_TRUE(fs::is_symlink(dir / "sym.cfnk"));
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"real", "sym.fnk", "sym.cfnk"}));
  EXPECT_EQ(Names(dir / "real"), (std::set<std::string>{"target.fnk", "packed.cfnk"}));

  // The commands write through links the same way.
  const std::string song = dir / "real/target.fnk";
  ASSERT_EQ(commands::RunCommandLine({"compress", song, dir / "sym.cfnk"}), 0);
  EXPECT_EQ(Bytes(dir / "real/packed.cfnk"), song::WriteCompressed(h.tracker.song, song::kAllChannelsOn).contents.bytes);
  EXPECT_TRUE(fs::is_symlink(dir / "sym.cfnk"));
}

// The field of Alt-S takes 60 characters; the commands take any name the file system does.
TEST(SaveTarget, TheCommandsWriteNamesOf255Bytes) {
  TempDir dir("target");
  const std::string song = dir / "song.fnk";
  song::Song one;
  one.Patterns.slots[0] = std::make_unique<song::Pattern>();
  one.Patterns.PatternCount = 1;
  const std::vector<uint8_t> module = song::WriteModule(one);
  Put(song, std::string(module.begin(), module.end()));
  const std::string stem(251, 'n');
  for (int time = 0; time < 2; ++time) {  // new, then over the old files
    ASSERT_EQ(commands::RunCommandLine({"compress", song, dir / (stem + ".cfk")}), 0);
    ASSERT_EQ(commands::RunCommandLine({"render", song, dir / (stem + ".wav"), "--opl-script", dir / (stem + ".txt")}), 0);
    ASSERT_EQ(commands::RunCommandLine({"render", song, dir / (stem + ".vgm")}), 0);
  }
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"song.fnk", stem + ".cfk", stem + ".wav", stem + ".txt", stem + ".vgm"}));
  for (const char* ext : {".cfk", ".wav", ".txt", ".vgm"}) EXPECT_GT(fs::file_size(dir / (stem + ext)), 20u) << ext;
}

// The checks of a user who may not write a file: run by an ordinary user only.
void CheckReadOnlyRefusals(const std::string& dir) {
  Put(dir + "/ro.fnk", "old contents");
  Put(dir + "/ro.wav", "old sound");
  Put(dir + "/ro.cfnk", "old packed");
  Put(dir + "/rw.fnk", "old contents");
  for (const char* name : {"ro.fnk", "ro.wav", "ro.cfnk"}) ::chmod((dir + "/" + name).c_str(), 0444);

  Harness h;
  h.BootAndRun();
  ASSERT_EQ(h.tracker.Files().ChangeDirectory(dir), 0);
  h.Ext(key::kAltS).Type("ro.fnk").Key(key::kEnter).Run();
  EXPECT_EQ(h.Text(4, 1, 47), "Cannot save ro.fnk: access denied - press a key");
  h.Key(key::kEsc).Run();
  h.Key(key::kCtrlS).Type("ro.cfnk").Key(key::kEnter).Run();
  EXPECT_EQ(h.Text(4, 1, 48), "Cannot save ro.cfnk: access denied - press a key");
  h.Key(key::kEsc).Run();
  // A file the user may write, in the same directory, is replaced.
  h.Ext(key::kAltS).Type("rw.fnk").Key(key::kEnter).Run();
  EXPECT_EQ(h.Text(4, 1, 26), "Saved rw.fnk, 3 983 bytes ");
  EXPECT_EQ(Bytes(dir + "/rw.fnk"), song::WriteModule(h.tracker.song));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(commands::RunCommandLine({"render", dir + "/rw.fnk", dir + "/ro.wav"}), 1);
  EXPECT_EQ(commands::RunCommandLine({"compress", dir + "/rw.fnk", dir + "/ro.cfnk"}), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fennick render: " + dir + "/ro.wav: cannot create: not allowed\n"
            "fennick compress: " + dir + "/ro.cfnk: cannot write: access denied\n");

  EXPECT_EQ(Slurp(dir + "/ro.fnk"), "old contents");
  EXPECT_EQ(Slurp(dir + "/ro.wav"), "old sound");
  EXPECT_EQ(Slurp(dir + "/ro.cfnk"), "old packed");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"ro.fnk", "ro.wav", "ro.cfnk", "rw.fnk"}));
}

constexpr const char* kOtherUserDir = "FENNICK_TEST_OTHER_USER_DIR";

TEST(SaveTarget, AFileTheUserMayNotWriteIsRefusedAndKept) {
  if (const char* inner = std::getenv(kOtherUserDir)) {
    ASSERT_NE(::geteuid(), 0u);
    CheckReadOnlyRefusals(inner);
    Put(std::string(inner) + "/../checked", "");
    return;
  }
  if (::geteuid() != 0) {
    TempDir dir("target");
    CheckReadOnlyRefusals(dir.Path());
    return;
  }
  // Root may write anything: the checks run in this program started again as user 65534, in a
  // directory every user may write.
  TempDir outer("target");
  const std::string dir = outer / "shared";
  ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(outer.Path().c_str(), 0777), 0);
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "cannot run as another user here (no setpriv, or not allowed)";
  }
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string command = std::string(kOtherUserDir) + "=" + dir +
                              " setpriv --reuid=65534 --regid=65534 --clear-groups " + self.string() +
                              " --gtest_filter=" + info->test_suite_name() + "." + info->name() + " > " +
                              outer / "log" + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = Slurp(outer / "log");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126) GTEST_SKIP() << "user 65534 may not run " << self << "\n" << log;
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_TRUE(fs::exists(outer / "checked")) << log;
}

}  // namespace
}  // namespace fennick
