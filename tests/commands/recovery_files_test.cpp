// The recovery files on disk: the delayed write of the newest work, an earlier run's work never
// overwritten, discarding, a failure told once and the write tried again, the directory chosen
// from the environment, and `--recover` refused where it cannot work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_line.h"
#include "commands/recovery_files.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
using commands::RecoveryFiles;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty vector, because the failed stream's iterator equals
// the end at once. A missing file therefore shows up as a mismatch with the expected bytes, not as
// an exception.
std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent directory has to be there already: opening the stream makes the file but no
// directories, and a failure is silent. An existing file is truncated first.
void Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Waits up to two seconds for `done`.
template <class Done>
bool Eventually(Done done) {
  // 200 checks 10 ms apart make the two seconds. The condition is tested before the first sleep,
  // so one that already holds costs no time.
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // Counts a condition that came true during the last sleep.
  return done();
}

struct RecoveryFilesTest : ::testing::Test {
  fs::path root;
  fs::path dir;  // not there yet: the first write makes it
  void SetUp() override {
    // The process id and the test's name keep test processes running side by side out of each
    // other's files.
    root = fs::path(::testing::TempDir()) / ("fennick_kept_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // Two levels are missing below root, so a first write has to make the parent as well. Tests
    // that put files here beforehand create the directory themselves.
    dir = root / "state" / "fennick";
  }
  void TearDown() override { fs::remove_all(root); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing directory lists as empty instead of throwing. The order of a
    // directory's entries is unspecified, hence the sort before comparing.
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The three contents differ in length, so work that was appended to or only partly replaced
// matches none of them.
const std::vector<uint8_t> kOld = {1, 2, 3}, kA = {4, 5}, kB = {6, 7, 8, 9};

TEST_F(RecoveryFilesTest, WritesOnlyTheNewestWorkOnceItsDelayHasPassed) {
  RecoveryFiles files(dir.string());
  files.WriteLater(kA, "song.fnk", 300ms);
  files.WriteLater(kB, "song.fnk", 50ms);
  EXPECT_FALSE(fs::exists(dir / "song.fnk"));  // not before its time
  ASSERT_TRUE(Eventually([&] { return fs::exists(dir / "song.fnk"); }));
  // The first work was due 300 ms after its call. This sleep alone outlasts that, so a write that
  // had been left pending would have replaced kB by now.
  std::this_thread::sleep_for(400ms);  // the replaced work never lands
  EXPECT_EQ(Bytes(dir / "song.fnk"), kB);
  EXPECT_EQ(Files(), std::vector<std::string>{"song.fnk"});  // no temporary file left
  // The mask keeps only the nine permission bits: the directory must be 0700, open to its owner
  // and nobody else.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(files.TakeFailure().Failed());
}

TEST_F(RecoveryFilesTest, AnEarlierRunsWorkIsKeptBesideAndTheNewestListedFirst) {
  fs::create_directories(dir);
  Put(dir / "song.fnk", kOld);
  // An hour's difference makes the order by time certain, where two files written moments apart
  // could carry nearly equal times.
  fs::last_write_time(dir / "song.fnk", fs::file_time_type::clock::now() - 1h);
  RecoveryFiles files(dir.string());
  const shell::RecoveryFailure written = files.WriteNow(kA, "song.fnk");
  EXPECT_FALSE(written.Failed());
  EXPECT_EQ(written.path, (dir / "song (2).fnk").string());
  // The name is settled by this object's first write. The second one replaces that file and does
  // not move on to " (3)".
  EXPECT_EQ(files.WriteNow(kB, "song.fnk").path, written.path);  // this run's file from now on
  EXPECT_EQ(Bytes(dir / "song.fnk"), kOld);

  const std::vector<RecoveryFiles::Kept> kept = RecoveryFiles::List(dir.string());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].file, "song (2).fnk");
  EXPECT_EQ(kept[0].songName, "song.fnk");
  EXPECT_EQ(kept[1].file, "song.fnk");

  files.Discard();  // only what this run wrote goes
  EXPECT_EQ(Files(), std::vector<std::string>{"song.fnk"});
}

// Names as long as a file system takes: the work is kept, and the name another run's work
// already has is shortened to make room for " (2)" (at a character boundary).
TEST_F(RecoveryFilesTest, TheLongestNamesAreKeptWithinTheNameLimit) {
  struct Case {
    const char* label;
    std::string name;
    std::string second;  // the name of a second run's file
  };
  const auto euros = [](int n) {  // characters of three bytes each
    std::string t;
    for (int i = 0; i < n; ++i) t += "\xE2\x82\xAC";
    return t;
  };
  // The limit counts bytes. In CharacterBoundary 2 + 83 * 3 + 4 = 255; " (2)" and ".fnk" take 8,
  // which leaves 247 for the stem. After "nn" 245 remain, room for 81 whole characters (243), so
  // the second name has 253 bytes. In LongExtension the ending is itself cut and the number goes
  // last.
  const std::vector<Case> cases = {
      {"Extension", std::string(251, 'n') + ".fnk", std::string(247, 'n') + " (2).fnk"},
      {"NoExtension", std::string(255, 'n'), std::string(251, 'n') + " (2)"},
      {"CharacterBoundary", "nn" + euros(83) + ".fnk", "nn" + euros(81) + " (2).fnk"},
      {"LongExtension", "x." + std::string(253, 'e'), "x." + std::string(249, 'e') + " (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir);
    ASSERT_EQ(c.name.size(), 255u);
    RecoveryFiles first(dir.string());
    const shell::RecoveryFailure one = first.WriteNow(kA, c.name);
    EXPECT_FALSE(one.Failed()) << one.reason;
    EXPECT_EQ(one.path, (dir / c.name).string());
    // What counts as a run's own file is known per object, so a second object in the same process
    // acts as another run and must leave the first one's file alone.
    RecoveryFiles second(dir.string());
    const shell::RecoveryFailure two = second.WriteNow(kB, c.name);
    EXPECT_FALSE(two.Failed()) << two.reason;
    EXPECT_LE(c.second.size(), 255u);
    EXPECT_EQ(two.path, (dir / c.second).string());
    EXPECT_EQ(Bytes(dir / c.name), kA);
    EXPECT_EQ(Bytes(two.path), kB);
  }
}

TEST_F(RecoveryFilesTest, DiscardDropsAPendingWriteAndRemovesTheRecoveredFile) {
  fs::create_directories(dir);
  Put(dir / "tune (3).fnk", kOld);
  RecoveryFiles files(dir.string());
  // Ties the existing file to this object: the next write goes to "tune (3).fnk" although the
  // plain "tune.fnk" is free.
  files.Recovered((dir / "tune (3).fnk").string(), "tune.fnk");
  EXPECT_EQ(files.WriteNow(kA, "tune.fnk").path, (dir / "tune (3).fnk").string());
  EXPECT_EQ(Bytes(dir / "tune (3).fnk"), kA);
  files.WriteLater(kB, "other.fnk", 100ms);
  files.Discard();
  // Well past the 100 ms the pending write was due in, so an undropped one would be in the
  // listing.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Files().empty());
}

TEST_F(RecoveryFilesTest, AFailedWriteIsToldOnceAndTriedAgainUntilItSucceeds) {
  // A regular file in the path makes creating the directory fail for any user, even one whom
  // permission bits would not stop.
  Put(root / "state", kOld);  // a file where the directory should be
  RecoveryFiles files(dir.string(), 50ms);
  files.WriteLater(kA, "song.fnk", 0ms);
  std::optional<shell::RecoveryFailure> told;
  // TakeFailure hands a failure over once, so the poll that receives it has to copy it out for the
  // checks below.
  ASSERT_TRUE(Eventually([&] {
    shell::RecoveryFailure f = files.TakeFailure();
    if (f.Failed()) told = f;
    return told.has_value();
  }));
  EXPECT_EQ(told->path, dir.string());
  EXPECT_EQ(told->reason, "path not found");
  std::this_thread::sleep_for(200ms);  // several retries fail meanwhile
  EXPECT_FALSE(files.TakeFailure().Failed());

  // Nothing is queued again after this; the file that appears comes from a retry still holding kA.
  fs::remove(root / "state");
  ASSERT_TRUE(Eventually([&] { return fs::exists(dir / "song.fnk"); }));
  EXPECT_EQ(Bytes(dir / "song.fnk"), kA);
  EXPECT_FALSE(files.TakeFailure().Failed());
}

// Sets an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned. An unset variable leaves old_ empty, which the destructor tells apart from one set
    // to "".
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Kept as a pointer, not copied, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RecoveryDirectory, FollowsXdgStateHomeOrTheHomeDirectory) {
  {
    ScopedEnv state("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(RecoveryFiles::DefaultDirectory(), "/srv/state/fennick");
  }
  ScopedEnv home("HOME", "/home/musician");
  // A relative, an empty and an unset value all fall back to HOME. The cast gives the list one
  // element type, which a bare nullptr would prevent.
  for (const char* ignored : {"relative/state", "", static_cast<const char*>(nullptr)}) {
    ScopedEnv state("XDG_STATE_HOME", ignored);
    EXPECT_EQ(RecoveryFiles::DefaultDirectory(), "/home/musician/.local/state/fennick") << (ignored ? ignored : "unset");
  }
}

TEST_F(RecoveryFilesTest, RecoverIsRefusedWithASongOrWithoutKeptWork) {
  // Makes the default directory equal dir, which does not exist here, and keeps the test away from
  // work kept by the user running it.
  ScopedEnv state("XDG_STATE_HOME", (root / "state").c_str());
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--recover", "song.fnk"}, "fennick: --recover: opens the kept work; no song can be given with it\ntry fennick --help\n"},
      {{"--recover"}, "fennick: no unsaved work is kept in " + dir.string() + "\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(commands::RunCommandLine(c.args), 1);
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Only the beginning is compared, so further text may follow; a shorter message still fails.
    EXPECT_EQ(err.substr(0, c.error.size()), c.error) << err;
  }
}

}  // namespace
}  // namespace fennick
