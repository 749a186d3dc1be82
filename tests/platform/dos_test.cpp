// DOS file services on POSIX: the failure codes, safe whole-file writes, bounded reads, pipes
// that never make the program wait, directory search, and the machine's own current directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace fennick::platform {
namespace {

// Gives each test a fresh directory under /tmp and removes it with its contents afterwards. Tests
// that use the shared dos pass absolute paths, so its current directory does not matter to them.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fennick-dos-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  // The stream is a temporary: it is flushed and closed at the end of the statement, before a test
  // reads the file.
  void MakeFile(const std::string& name, const std::string& content) {
    std::ofstream(dir + "/" + name, std::ios::binary) << content;
  }
  // Reads through a plain stream and not through Dos, so checks on written files do not lean on
  // the code under test. A file that cannot be opened gives an empty string.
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
  // The missing part decides the code: a missing last name is file not found, a missing directory
  // before it is path not found.
  EXPECT_EQ(dos.OpenForReading(dir + "/nodir/x.fnk", f), dos_error::kPathNotFound);
  EXPECT_EQ(dos.OpenForReading(dir, f), dos_error::kIsDirectory);
  EXPECT_EQ(dos.CreateFile(dir + "/nodir/x.fnk", f), dos_error::kPathNotFound);
  EXPECT_EQ(dos.ChangeDirectory(dir + "/nodir"), dos_error::kPathNotFound);
}

TEST_F(DosTest, BlockReadPastTheEndIs100AndAFullDeviceIs101) {
  MakeFile("short", "abc");
  DosFile f;
  ASSERT_EQ(dos.OpenForReading(dir + "/short", f), 0);
  char buffer[8];
  EXPECT_EQ(dos.BlockRead(f, buffer, 2), 0);
  // One byte of three is left, so a request for two fails although part of it could be read.
  EXPECT_EQ(dos.BlockRead(f, buffer, 2), dos_error::kReadPastEnd);
  ASSERT_EQ(dos.Seek(f, 0), 0);
  EXPECT_EQ(dos.BlockRead(f, buffer, 3), 0);
  EXPECT_EQ(dos.Close(f), 0);

  DosFile full;
  // On Linux /dev/full opens normally and refuses writes for lack of space, so the error has to
  // come from BlockWrite itself and not first from Close.
  ASSERT_EQ(dos.CreateFile("/dev/full", full), 0);
  EXPECT_EQ(dos.BlockWrite(full, buffer, 3), dos_error::kDiskFull);
}

TEST_F(DosTest, SafeWriteReplacesAFileOnlyWhenComplete) {
  MakeFile("song.fnk", "old contents");
  std::vector<uint8_t> bytes{'n', 'e', 'w'};
  EXPECT_EQ(dos.WriteFileSafely(dir + "/song.fnk", bytes), 0);
  EXPECT_EQ(Slurp(dir + "/song.fnk"), "new");
  EXPECT_EQ(dos.WriteFileSafely(dir + "/nodir/song.fnk", bytes), dos_error::kPathNotFound);
  // With a directory as its target a safe write answers access denied, where OpenForReading
  // answers is a directory.
  EXPECT_EQ(dos.WriteFileSafely(dir, bytes), dos_error::kAccessDenied);
  // No temporary file is left behind.
  DirEntry e;
  int count = 0;
  // kHidden brings dotfiles into the count, so a leftover with a hidden name would show too.
  // Without kDirectory the entry .. stays out, which leaves song.fnk as the one match.
  for (bool ok = dos.FindFirst(dir + "/*", dos_attr::kHidden, e); ok; ok = dos.FindNext(e)) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(DosTest, SafeWriteToADeviceWritesInPlaceAndReportsAFullDisk) {
  std::vector<uint8_t> bytes(100, 1);
  EXPECT_EQ(dos.WriteFileSafely("/dev/full", bytes), dos_error::kDiskFull);
  EXPECT_EQ(dos.WriteFileSafely("/dev/null", bytes), 0);
  struct stat st{};
  // Renaming a temporary file over the target would turn the device into a regular file, so its
  // type is checked after the write.
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// With a disk wait the write runs beside the caller, which is handed the test for its end; a
// failure and a wait that ends by an exception (a shutdown) both leave things in order.
TEST_F(DosTest, ASafeWriteWithADiskWaitRunsBesideTheWaitAndEndsBeforeItReturns) {
  int waits = 0;
  bool sawDone = false;
  dos.SetDiskWait([&](const std::function<bool()>& done) {
    ++waits;
    while (!done()) std::this_thread::yield();
    sawDone = true;
  });
  const std::vector<uint8_t> bytes(700 * 1024, 7);
  EXPECT_EQ(dos.WriteFileSafely(dir + "/big.fnk", bytes), 0);
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(sawDone);
  EXPECT_EQ(Slurp(dir + "/big.fnk").size(), bytes.size());
  EXPECT_EQ(dos.WriteFileSafely(dir + "/nodir/x.fnk", bytes), dos_error::kPathNotFound);

  struct Shutdown {};
  dos.SetDiskWait([](const std::function<bool()>&) { throw Shutdown{}; });
  EXPECT_THROW(dos.WriteFileSafely(dir + "/other.fnk", bytes), Shutdown);
  EXPECT_EQ(Slurp(dir + "/other.fnk").size(), bytes.size()) << "the write went on to its end";
}

TEST_F(DosTest, ReadWholeFile) {
  // The length is given because the content starts with a zero byte, where a string built from the
  // literal alone would end.
  MakeFile("a.bin", std::string("\0\1\2", 3));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(dos.ReadWholeFile(dir + "/a.bin", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_EQ(dos.ReadWholeFile(dir + "/b.bin", bytes), dos_error::kFileNotFound);
}

// Reads are bounded by the caller: one byte more than the largest size it takes, never more,
// whatever the file is (a device without end included).
TEST_F(DosTest, ReadWholeFileReadsAtMostOneByteMoreThanTheLimit) {
  MakeFile("ten.bin", "0123456789");
  // The size read is the smaller of the file's size and limit + 1: ten bytes with limit 9 give 10,
  // with limit 3 they give 4. The call still returns 0, so a caller learns that a file is too
  // large by comparing the size with its limit.
  struct Case {
    std::string path;
    size_t limit;
    size_t read;
  } cases[] = {{dir + "/ten.bin", 20, 10}, {dir + "/ten.bin", 10, 10}, {dir + "/ten.bin", 9, 10},
               {dir + "/ten.bin", 3, 4},   {dir + "/ten.bin", 0, 1},   {"/dev/zero", 1000, 1001},
               {"/dev/zero", 300000, 300001}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(dos.ReadWholeFile(c.path, c.limit, bytes), 0) << c.path << " " << c.limit;
    EXPECT_EQ(bytes.size(), c.read) << c.path << " " << c.limit;
  }
  std::vector<uint8_t> bytes;
  ASSERT_EQ(dos.ReadWholeFile(dir + "/ten.bin", 3, bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
}

// What a failed read says: a directory is a directory, a file one may not read is not missing.
TEST_F(DosTest, ReadFailuresNameTheirReason) {
  MakeFile("locked.fnk", "x");
  ::chmod((dir + "/locked.fnk").c_str(), 0);
  struct Case {
    std::string path;
    int code;
    const char* text;
  } cases[] = {{dir, dos_error::kIsDirectory, "is a directory"},
               {dir + "/missing.fnk", dos_error::kFileNotFound, "file not found"},
               {dir + "/nodir/x.fnk", dos_error::kPathNotFound, "path not found"},
               {dir + "/locked.fnk", dos_error::kAccessDenied, "access denied"}};
  for (const auto& c : cases) {
    if (c.code == dos_error::kAccessDenied && ::geteuid() == 0) continue;  // root reads anything
    // Filled beforehand so that a failure which clears or overwrites the buffer is noticed.
    std::vector<uint8_t> bytes{1, 2, 3};
    const int code = dos.ReadWholeFile(c.path, 100, bytes);
    EXPECT_EQ(code, c.code) << c.path;
    EXPECT_EQ(DosErrorText(code), c.text) << c.path;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << "a failed read leaves the buffer alone";
  }
  EXPECT_EQ(DosErrorText(DosCodeFromErrno(EACCES)), "access denied");
  EXPECT_EQ(DosErrorText(DosCodeFromErrno(EISDIR)), "is a directory");
}

#if defined(__SANITIZE_ADDRESS__)
#define FENNICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The call stands in an #if of its own because a preprocessor without __has_feature could not
// parse it, even behind a defined check on the same line.
#define FENNICK_ASAN 1
#endif
#endif

// Memory that runs out while a long read grows its buffer is a refusal (203), not an abort. The
// child process gets an address space only 256 MiB larger than it has and reads an endless
// device with a limit of 1 GiB.
TEST_F(DosTest, ReadWholeFileRefusesWhenMemoryRunsOut) {
#ifdef FENNICK_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  // EXPECT_EXIT runs this in the child, so the lowered limit ends with that process and does not
  // reach later tests.
  auto readWithLittleMemory = [this] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first number in statm is the size of the address space in pages, hence the
    // multiplication by the page size.
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlim_t most = now + (rlim_t{256} << 20);
    const rlimit limit{most, most};
    ::setrlimit(RLIMIT_AS, &limit);
    std::vector<uint8_t> bytes;
    // The DOS code leaves the child as its exit status, which carries eight bits, so 203 fits.
    std::_Exit(dos.ReadWholeFile("/dev/zero", size_t{1} << 30, bytes));
  };
  EXPECT_EXIT(readWithLittleMemory(),
      ::testing::ExitedWithCode(dos_error::kNoMemory), "");
#endif
}

// A named pipe never makes the program wait: nobody reading it refuses the write, nobody
// writing it reads as empty, and a reader that goes away mid-write is a refusal too (not the
// signal that would end the program).
TEST_F(DosTest, PipesNeverMakeTheProgramWait) {
  const std::string pipe = dir + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const std::vector<uint8_t> bytes(16, 7);
  // Without the time check a call that waited a while and then gave the right answer would pass.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dos.WriteFileSafely(pipe, bytes), dos_error::kNoReader);
  EXPECT_EQ(DosErrorText(dos_error::kNoReader), "no program reads from this pipe");
  DosFile f;
  EXPECT_EQ(dos.CreateFile(pipe, f), dos_error::kNoReader);
  // Holds a byte beforehand: a successful read of nothing must empty the buffer, while a failed
  // read leaves it as it was.
  std::vector<uint8_t> read{1};
  EXPECT_EQ(dos.ReadWholeFile(pipe, 100, read), 0);
  EXPECT_TRUE(read.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  struct stat st{};
  ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is never replaced by a file";

  // A reader that takes a few bytes and leaves while a long write is under way.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the read end open with no writer present. It is cleared next so that the
  // thread's read waits while a connected writer has not sent anything yet.
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::thread leaving([reader] {
    char some[10];
    (void)!::read(reader, some, sizeof some);
    ::close(reader);
  });
  // Four MiB is far more than a pipe holds by default (64 KiB on Linux), so the write cannot be
  // complete when the reader closes its end after at most ten bytes.
  const std::vector<uint8_t> lots(4 << 20, 1);
  EXPECT_EQ(dos.WriteFileSafely(pipe, lots), dos_error::kNoReader);
  // Destroying a std::thread that is still joinable would end the program.
  leaving.join();
}

// Each machine has its own current directory: names resolve against it, and the process's
// directory never moves.
TEST_F(DosTest, TwoMachinesKeepTheirOwnCurrentDirectory) {
  ::mkdir((dir + "/a").c_str(), 0755);
  ::mkdir((dir + "/b").c_str(), 0755);
  ::mkdir((dir + "/b/inner").c_str(), 0755);
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  host::HeadlessHost hostA, hostB;
  Machine one(hostA), two(hostB);
  ASSERT_EQ(one.Files().ChangeDirectory(dir + "/a"), 0);
  ASSERT_EQ(two.Files().ChangeDirectory(dir + "/b/inner"), 0);
  // Resolved against this machine's own /b/inner, which gives /b.
  ASSERT_EQ(two.Files().ChangeDirectory(".."), 0);
  EXPECT_EQ(one.Files().CurrentDirectory(), dir + "/a");
  EXPECT_EQ(two.Files().CurrentDirectory(), dir + "/b");

  // The lengths differ so that the size found below tells whose song.fnk the search met.
  const std::vector<uint8_t> first{'1'}, second{'2', '2'};
  ASSERT_EQ(one.Files().WriteFileSafely("song.fnk", first), 0);
  ASSERT_EQ(two.Files().WriteFileSafely("song.fnk", second), 0);
  EXPECT_EQ(Slurp(dir + "/a/song.fnk"), "1");
  EXPECT_EQ(Slurp(dir + "/b/song.fnk"), "22");
  std::vector<uint8_t> bytes;
  ASSERT_EQ(one.Files().ReadWholeFile("song.fnk", 10, bytes), 0);
  EXPECT_EQ(bytes, first);
  DirEntry e;
  ASSERT_TRUE(two.Files().FindFirst("*.fnk", 0, e));
  EXPECT_EQ(e.size, 2u);
  EXPECT_EQ(one.Files().ExpandName("../b/song.fnk"), dir + "/b/song.fnk");

  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  EXPECT_EQ(one.Files().StartDirectory(), before);
}

TEST_F(DosTest, ChangeDirectoryTakesOnlyDirectoriesAndKeepsTheOldOneOnFailure) {
  MakeFile("file", "x");
  Dos machineDos(dir);
  EXPECT_EQ(machineDos.CurrentDirectory(), dir);
  // A name that exists but is no directory gets the same code as a missing one.
  EXPECT_EQ(machineDos.ChangeDirectory("file"), dos_error::kPathNotFound);
  EXPECT_EQ(machineDos.ChangeDirectory("missing"), dos_error::kPathNotFound);
  EXPECT_EQ(machineDos.CurrentDirectory(), dir);
  EXPECT_EQ(machineDos.ChangeDirectory("/"), 0);
  EXPECT_EQ(machineDos.CurrentDirectory(), "/");
  DirEntry e;
  ASSERT_TRUE(machineDos.FindFirst("*", dos_attr::kDirectory, e));
  EXPECT_NE(e.name, "..") << "the root has no parent entry";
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
  // Attribute 0 leaves out the dotfile and the directory. The mask ignores case, but the order
  // does not: capitals sort before small letters.
  EXPECT_EQ(list("*.fnk", 0), (std::vector<std::string>{"TWO.FNK", "one.fnk"}));
  // kDirectory adds directories to the ordinary files instead of selecting them alone, and .. is
  // listed although it does not fit the mask.
  EXPECT_EQ(list("*.fnk", dos_attr::kDirectory),
            (std::vector<std::string>{"..", "TWO.FNK", "one.fnk", "sub.fnk"}));
  EXPECT_EQ(list("t??ee.*", 0), (std::vector<std::string>{"three.mod"}));
  // The three visible files and .hidden.fnk make four; sub.fnk is a directory and stays out
  // without kDirectory.
  EXPECT_EQ(list("*.*", dos_attr::kHidden).size(), 4u);
  // Only files and directories are found: a pipe or a broken link is not a song.
  ::mkfifo((dir + "/pipe.fnk").c_str(), 0644);
  ::symlink("nowhere", (dir + "/broken.fnk").c_str());
  ::symlink("one.fnk", (dir + "/link.fnk").c_str());
  // The working link is listed under its own name because its target is a regular file.
  EXPECT_EQ(list("*.fnk", 0), (std::vector<std::string>{"TWO.FNK", "link.fnk", "one.fnk"}));
  DirEntry e;
  ASSERT_TRUE(dos.FindFirst(dir + "/three.mod", 0, e));
  EXPECT_EQ(e.size, 3u);
  EXPECT_EQ(e.attribute & dos_attr::kDirectory, 0);
}

TEST(DosMask, ExtensionsMatchAfterTheLastDot) {
  // Name and extension are compared apart, split at the last dot: my.song.fnk has the extension
  // fnk, while the bare name fnk has none. A mask of *.* also takes names without a dot, and ?
  // stands for exactly one character in these cases.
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
  // The .. removes b and the single dot disappears. The test creates none of these directories.
  EXPECT_EQ(dos.ExpandName("/a/b/../c/./d.fnk"), "/a/c/d.fnk");
  EXPECT_EQ(dos.ExpandName("x.fnk"), dos.CurrentDirectory() + "/x.fnk");
  EXPECT_EQ(dos.ExpandName("/.."), "/");
}

}  // namespace
}  // namespace fennick::platform
