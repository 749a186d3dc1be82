// The command line as a user meets it: a line that cannot be used gets one line naming the
// problem and a pointer to the help; files that cannot be had are named with the reason in plain
// words; a WAV too long for its 32-bit sizes becomes RF64.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "commands/command_line.h"
#include "commands/render_command.h"
#include "song/module_file.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;

// Runs the command line inside the test process and checks the exit code, the error text and the
// files left behind. The fixture gives each test a directory holding a small module file. Two
// table-driven tests pass argument lists through RunFennick, which captures the output of
// RunCommandLine. The RF64 test calls RunRender directly so that it can lower the size limit, then
// reads the results back with Magic and Frames.
struct Outcome {
  int code;
  std::string err;
};

// A stream can have only one capture running in gtest, and fetching its text ends the capture.
// Stdout is therefore fetched as well, though its text is dropped, or the next call would abort.
Outcome RunFennick(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const int code = commands::RunCommandLine(args);
  ::testing::internal::GetCapturedStdout();
  return {code, ::testing::internal::GetCapturedStderr()};
}

// Here song is the path of the module file as text, not the song in memory. The whole directory
// goes after each test, including any pipes and links made in it.
struct CommandLineTest : ::testing::Test {
  fs::path dir;
  std::string song;
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test name keeps tests of one process
    // apart.
    dir = fs::path(::testing::TempDir()) / ("fennick_cli_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    song::Song s;
    // The slot needs its pattern before Patterns[0] is used, because operator[] dereferences the
    // pointer; the count is set by hand to match. The default order list, one entry of 0, then
    // plays this pattern.
    s.Patterns.slots[0] = std::make_unique<song::Pattern>();
    s.Patterns.PatternCount = 1;
    s.Patterns[0].At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};
    s.Patterns[0].At(1, 0) = song::PatternCell{0, 0, 0x0D, 0, 0};  // two rows, then the end
    const auto bytes = song::WriteModule(s);
    song = (dir / "song.fnk").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // test body starts.
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override { fs::remove_all(dir); }
};

// firstLine is compared as a prefix, so the actual line may run on after it, while help must match
// all that follows the first line break. name only labels failures.
struct BadLine {
  const char* name;
  std::vector<std::string> args;
  std::string firstLine;  // what the first line of stderr must say
  std::string help;       // the second line
};

TEST_F(CommandLineTest, ABadLineSaysWhatIsWrongInOneLineAndPointsToTheHelp) {
  const std::string out = (dir / "out.wav").string(), vgm = (dir / "out.vgm").string();
  // The render cases for option values pair the real song with a usable output path, leaving the
  // option as the fault. In "0,3" voice 3 is valid and 0 is not; 40 loops is within the general
  // 1000 but above the 31 for VGM.
  const std::vector<BadLine> cases = {
      {"TwoSongs", {"a.fnk", "b.fnk"}, "fennick: song: only one song is taken, not 2", "try fennick --help"},
      {"UnknownOption", {"--bogus"}, "fennick: The following argument was not expected: --bogus", "try fennick --help"},
      {"AudioWithoutValue", {"--audio", "--buffer-ms", "4"}, "fennick: --audio: needs a value", "try fennick --help"},
      {"BufferOutOfRange", {"--buffer-ms", "900"}, "fennick: --buffer-ms: takes 1 to 500 milliseconds", "try fennick --help"},
      {"SecondsAboveTheLimit", {"render", song, out, "--seconds", "2000000"},
       "fennick render: --seconds: takes at most 1000000 seconds, not 2000000", "try fennick render --help"},
      {"SecondsZero", {"render", song, out, "--seconds", "0"}, "fennick render: --seconds: takes more than 0 seconds",
       "try fennick render --help"},
      {"RateTooLow", {"render", song, out, "--rate", "5"}, "fennick render: --rate: takes at least 1000 Hz, not 5",
       "try fennick render --help"},
      {"SecondsAndFrames", {"render", song, out, "--seconds", "1", "--frames", "5"}, "fennick render: --seconds excludes --frames",
       "try fennick render --help"},
      {"NoOutput", {"render", song}, "fennick render: a song file and an output file are needed", "try fennick render --help"},
      {"BadMute", {"render", song, out, "--mute", "0,3"}, "fennick render: --mute: takes voices 1 to 9", "try fennick render --help"},
      {"OutputIsADirectory", {"render", song, dir.string()}, "fennick render: " + dir.string() + ": is a directory",
       "try fennick render --help"},
      {"LoopsZero", {"render", song, out, "--loops", "0"}, "fennick render: --loops: takes 1 to 1000 passes of the song, not \"0\"",
       "try fennick render --help"},
      {"FadeZero", {"render", song, out, "--fade", "0"}, "fennick render: --fade: takes more than 0 seconds",
       "try fennick render --help"},
      {"GainTooHigh", {"render", song, out, "--gain", "80"}, "fennick render: --gain: takes at most 60 dB, not 80",
       "try fennick render --help"},
      {"GainForVgm", {"render", song, vgm, "--gain", "3"}, "fennick render: --gain: is for .wav and .flac files, not .vgm",
       "try fennick render --help"},
      {"StemsForVgm", {"render", song, vgm, "--stems", dir.string()},
       "fennick render: --stems: is for .wav and .flac files, not .vgm", "try fennick render --help"},
      {"TooManyLoopsForVgm", {"render", song, vgm, "--loops", "40"},
       "fennick render: --loops: a VGM file asks for at most 31 loops, not 40", "try fennick render --help"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunFennick(c.args);
    EXPECT_EQ(o.code, 1) << c.name;
    const size_t nl = o.err.find('\n');
    // This must stop the test: with npos, nl + 1 wraps to 0 and the help check would compare the
    // whole text.
    ASSERT_NE(nl, std::string::npos) << c.name << ": " << o.err;
    EXPECT_EQ(o.err.substr(0, c.firstLine.size()), c.firstLine) << c.name << ": " << o.err;
    // Equality up to the final line break also rules out a third line.
    EXPECT_EQ(o.err.substr(nl + 1), c.help + "\n") << c.name;
    // Nothing deletes these files between cases, so one stray output fails its own case and those
    // after it.
    EXPECT_FALSE(fs::exists(out)) << c.name;
    EXPECT_FALSE(fs::exists(vgm)) << c.name;
  }
}

TEST_F(CommandLineTest, FilesThatCannotBeHadAreNamedWithTheReasonInPlainWords) {
  // Directories carry the usual file extensions here, so the refusal has to come from what the
  // path is, not from its name.
  fs::create_directories(dir / "songdir.fnk");
  fs::create_directories(dir / "outdir.wav");
  const std::string pipe = (dir / "pipe.wav").string();
  // Nobody opens this pipe for reading. An ordinary open for writing would wait for a reader and
  // hang the test, so the program has to report an error instead.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string full = (dir / "full.wav").string();
  // On Linux /dev/full can be opened but every write to it fails with "no space left", which gives
  // a full disk without filling one.
  fs::create_symlink("/dev/full", full);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"MissingDirectory", {"render", song, (dir / "nowhere" / "x.wav").string()},
       (dir / "nowhere" / "x.wav").string() + ": cannot create: no such directory"},
      {"SongIsADirectory", {"render", (dir / "songdir.fnk").string(), (dir / "x.wav").string()},
       (dir / "songdir.fnk").string() + ": cannot read: is a directory"},
      {"OutputIsADirectory", {"render", song, (dir / "outdir.wav").string()}, (dir / "outdir.wav").string() + ": is a directory"},
      {"PipeWithoutReader", {"render", song, pipe}, pipe + ": cannot create: no program reads from this pipe"},
      {"DiskFull", {"render", song, full}, "disk full"},
      {"DiskFullFlac", {"render", song, (dir / "full.flac").string()}, ""},
      {"VgmInAMissingDirectory", {"render", song, (dir / "nowhere" / "x.vgm").string()},
       (dir / "nowhere" / "x.vgm").string() + ": cannot create: no such directory"},
      {"VgmDiskFull", {"render", song, (dir / "full.vgm").string()}, (dir / "full.vgm").string() + ": cannot write: disk full"},
      {"StemsIntoAFile", {"render", song, (dir / "x.wav").string(), "--stems", song}, song + ": is not a directory"},
  };
  // The table holds only path text, so these links can be made after it, but they must exist
  // before the loop runs.
  fs::create_symlink("/dev/full", dir / "full.vgm");
  fs::create_symlink("/dev/full", dir / "full.flac");
  for (const auto& c : cases) {
    const Outcome o = RunFennick(c.args);
    EXPECT_EQ(o.code, 1) << c.name;
    // A case without an error text gets the FLAC message here; searching for an empty string would
    // succeed on any output.
    const std::string expected = c.error.empty() ? (dir / "full.flac").string() + ": cannot write: disk full" : c.error;
    EXPECT_NE(o.err.find(expected), std::string::npos) << c.name << ": " << o.err;
    // This is libsndfile's general text for a failed system call, which must not reach the user in
    // place of a reason.
    EXPECT_EQ(o.err.find("System error"), std::string::npos) << c.name << ": " << o.err;
  }
}

std::string Magic(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A missing or short file leaves zero bytes in the string, so the comparison fails instead of
  // reading stale data.
  std::string m(4, '\0');
  in.read(m.data(), 4);
  return m;
}

int64_t Frames(const fs::path& p) {
  // libsndfile wants the format field zero when opening for reading, hence the cleared structure.
  SF_INFO info{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.frames;
}

TEST_F(CommandLineTest, AWavTooLongForItsSizesIsWrittenAsRf64WithTheSameSound) {
  commands::RenderCommandLine cl;
  cl.render.songPath = song;
  cl.outPath = (dir / "plain.wav").string();
  ASSERT_EQ(commands::RunRender(cl), 0);
  EXPECT_EQ(Magic(cl.outPath), "RIFF");
  const int64_t frames = Frames(cl.outPath);
  // More than 1000 frames means more than 1000 bytes of sound, so the limit set below is certain
  // to be exceeded.
  ASSERT_GT(frames, 1000);

  // The same render with a limit far below the sound's size.
  cl.outPath = (dir / "long.wav").string();
  // Real 32-bit sizes run out only near 4 GB; the low limit reaches the RF64 path with a small
  // file.
  cl.wavLimitBytes = 1000;
  ASSERT_EQ(commands::RunRender(cl), 0);
  EXPECT_EQ(Magic(cl.outPath), "RF64");
  // Equal frame counts show that no sound was lost; the samples themselves are not compared.
  EXPECT_EQ(Frames(cl.outPath), frames);
  // Neither render may leave an entry with .partial in its path.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace fennick
