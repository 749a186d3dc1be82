// What a render writes beyond the sound itself: standard output through a pipe (the same sound
// as a file), the refusals a pipe needs, the title in each format's tags, and --tail.
#include <gtest/gtest.h>
#include <pty.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands/command_line.h"
#include "commands/render_command.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;

const std::string kSong = FENNICK_EXAMPLES_DIR "/songs/night_drive.fnk";
// The pipe test runs this built program as a process of its own, while Render calls the command
// line code inside the test process.
const std::string kProgram = FENNICK_BUILD_DIR "/fennick";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The output of a command run by the shell, through a pipe.
std::string PipeOutput(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  std::string bytes;
  if (!pipe) return bytes;
  char chunk[65536];
  // fread returns 0 at the end of the output or on an error, which ends the loop. Appending by
  // count keeps the zero bytes that sound data contains.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) bytes.append(chunk, n);
  // pclose waits for the command and gives its exit status, so output cut short by a failing
  // render is reported here as well.
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return bytes;
}

struct Sound {
  std::vector<short> samples;
  std::string title, software;
};

Sound ReadSound(const fs::path& path) {
  Sound s;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    // The function returns a value, so a fatal assertion cannot be used in it. The failure is
    // recorded and the caller gets an empty sound.
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return s;
  }
  // sf_read_short counts single values, not frames. The two are equal only for mono sound, which
  // this reader relies on.
  s.samples.resize(static_cast<size_t>(info.frames));
  sf_read_short(f, s.samples.data(), info.frames);
  // A missing tag is a null pointer and leaves the string empty. The text belongs to the open
  // file, so it is copied before sf_close.
  if (const char* t = sf_get_string(f, SF_STR_TITLE)) s.title = t;
  if (const char* t = sf_get_string(f, SF_STR_SOFTWARE)) s.software = t;
  sf_close(f);
  return s;
}

// The GD3 tag's strings (UTF-16LE, ASCII expected here): track name (English) first.
std::vector<std::string> Gd3Strings(const std::string& vgm) {
  auto u32 = [&vgm](size_t at) {
    uint32_t v = 0;
    // Builds the little-endian number from its highest byte down: 51 01 00 00 gives 0x151. The
    // cast keeps a char of 0x80 or more from being sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(vgm[at + static_cast<size_t>(i)]);
    return v;
  };
  std::vector<std::string> strings;
  // The header stores the offset relative to the field itself: a stored 0x100 puts the tag at
  // 0x114.
  const size_t gd3 = 0x14 + u32(0x14);
  if (vgm.size() < gd3 + 12 || vgm.compare(gd3, 4, "Gd3 ") != 0) return strings;
  const size_t end = gd3 + 12 + u32(gd3 + 8);
  std::string current;
  for (size_t at = gd3 + 12; at + 1 < end && at + 1 < vgm.size(); at += 2) {
    const unsigned c = static_cast<uint8_t>(vgm[at]) | static_cast<unsigned>(static_cast<uint8_t>(vgm[at + 1])) << 8;
    if (c == 0) {
      // Empty strings are kept too, since a string is known by its position: the program's name is
      // at index 9 whether or not those before it are filled.
      strings.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c < 128 ? c : '?');
    }
  }
  return strings;
}

struct RenderOutputTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("fennick_out_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  int Render(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    ::testing::internal::CaptureStderr();
    // Each call replaces err, so a failing check prints the messages of the latest render only.
    const int code = commands::RunCommandLine(args);
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }
  std::string err;
};

TEST_F(RenderOutputTest, StandardOutputThroughAPipeHoldsTheSameSoundAsAFile) {
  const std::string wav = (dir / "song.wav").string(), flac = (dir / "song.flac").string();
  ASSERT_EQ(Render({kSong, wav, "--seconds", "2"}), 0) << err;
  ASSERT_EQ(Render({kSong, flac, "--seconds", "2"}), 0) << err;

  const std::string piped = PipeOutput(kProgram + " render " + kSong + " - --seconds 2");
  // A pipe cannot be rewound to fill in the header, so equal bytes mean the sizes were known
  // before the header went out.
  EXPECT_EQ(piped, ReadAll(wav));  // the same bytes: true sizes, the same tags

  // The name "-" has no extension to choose a format by, so FLAC is asked for; without the option
  // the pipe above got a WAV. Here the decoded sound and the tags are compared, not the bytes.
  const std::string pipedFlac = PipeOutput(kProgram + " render " + kSong + " - --format flac --seconds 2");
  std::ofstream(dir / "piped.flac", std::ios::binary) << pipedFlac;
  const Sound fromPipe = ReadSound(dir / "piped.flac"), fromFile = ReadSound(flac);
  // Two unreadable files would both give empty samples and compare equal.
  EXPECT_FALSE(fromFile.samples.empty());
  EXPECT_EQ(fromPipe.samples, fromFile.samples);
  EXPECT_EQ(fromPipe.title, "night_drive");
  EXPECT_EQ(fromPipe.title, fromFile.title);
  EXPECT_EQ(fromPipe.software, fromFile.software);
}

TEST_F(RenderOutputTest, StandardOutputOnATerminalIsRefused) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Text still buffered belongs to the old standard output and has to leave before the descriptor
  // is switched. The same goes for the flush before switching back.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  const int code = Render({kSong, "-", "--seconds", "1"});
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(slave);
  ::close(master);
  // Checked only after standard output is restored, so that a failure's message does not end up in
  // the closed terminal.
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("standard output is a terminal"), std::string::npos) << err;
}

TEST_F(RenderOutputTest, AWavTooLongForAPipeIsRefusedWithTheReasonAndNothingWritten) {
  // RunRender is called directly so that the limit can be lowered. At 49 716 two-byte samples a
  // second, 32-bit sizes would last about twelve hours of sound.
  commands::RenderCommandLine cl;
  cl.render.songPath = kSong;
  cl.render.seconds = 2;
  cl.outPath = "-";
  cl.wavLimitBytes = 100000;  // two seconds are about 200 000 bytes
  const fs::path out = dir / "stdout";
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  std::FILE* file = std::fopen(out.c_str(), "wb");
  ::dup2(::fileno(file), STDOUT_FILENO);
  ::testing::internal::CaptureStderr();
  const int code = commands::RunRender(cl);
  err = ::testing::internal::GetCapturedStderr();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::fclose(file);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("too long for a WAV file's 32-bit sizes"), std::string::npos) << err;
  // Not even a header may be out: the refusal has to come before the first byte.
  EXPECT_EQ(fs::file_size(out), 0u);
}

TEST_F(RenderOutputTest, EachFormatCarriesTheSongsNameOrTheGivenTitle) {
  struct Case {
    std::string file;
    std::vector<std::string> extra;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"a.wav", {}, "night_drive"},
      {"b.flac", {}, "night_drive"},
      {"c.wav", {"--title", "Drive at Night"}, "Drive at Night"},
      {"d.flac", {"--title", "Drive at Night"}, "Drive at Night"},
      {"e.vgm", {}, "night_drive"},
      {"f.vgm", {"--title", "Drive at Night"}, "Drive at Night"},
  };
  for (const Case& c : cases) {
    const fs::path out = dir / c.file;
    std::vector<std::string> args{kSong, out.string(), "--seconds", "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Render(args), 0) << c.file << ": " << err;
    if (out.extension() == ".vgm") {
      const std::vector<std::string> gd3 = Gd3Strings(ReadAll(out));
      // Fatal, because index 9 is read below.
      ASSERT_GE(gd3.size(), 10u) << c.file;
      EXPECT_EQ(gd3[0], c.title) << c.file;
      EXPECT_EQ(gd3[9], "Fennick") << c.file;
    } else {
      const Sound s = ReadSound(out);
      EXPECT_EQ(s.title, c.title) << c.file;
      // rfind from position 0 matches only at the very start, so this tests a prefix and leaves
      // open what follows the name.
      EXPECT_EQ(s.software.rfind("Fennick", 0), 0u) << c.file << ": " << s.software;
    }
  }
}

double Rms(const std::vector<short>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  // An empty range divides by 1 and gives 0.
  return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from)));
}

TEST_F(RenderOutputTest, ATailLengthensTheSoundBySecondsOfTheNotesRingingOut) {
  ASSERT_EQ(Render({kSong, (dir / "cut.wav").string(), "--seconds", "3"}), 0) << err;
  ASSERT_EQ(Render({kSong, (dir / "tail.wav").string(), "--seconds", "3", "--tail", "1.5"}), 0) << err;
  const Sound cut = ReadSound(dir / "cut.wav"), tail = ReadSound(dir / "tail.wav");
  // Signed, so that a tail render shorter than the cut one gives a negative difference instead of
  // a huge one.
  const auto extra = static_cast<long long>(tail.samples.size()) - static_cast<long long>(cut.samples.size());
  // 1.5 s at 49 716 samples a second is 74 574 samples; one sample either way is left for
  // rounding.
  EXPECT_NEAR(static_cast<double>(extra), 1.5 * 49716, 1.0);
  // Up to where the cut render silenced its voices the two are the same sound.
  const size_t before = cut.samples.size() - 64;
  // std::equal below reads this many samples from the tail without checking its length.
  ASSERT_GT(tail.samples.size(), before);
  EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.begin() + static_cast<long>(before), tail.samples.begin()));
  // Then the notes go on, and fade as they release; the default renders stay as they were.
  const size_t tenth = 4972, start = cut.samples.size();
  const double first = Rms(tail.samples, start, start + tenth);
  // Both windows are a tenth of a second long. Counted from the cut, the first covers samples 0 to
  // 4972 and this one about 64 630 to 69 602, ending a tenth before the end.
  const double last = Rms(tail.samples, tail.samples.size() - 2 * tenth, tail.samples.size() - tenth);
  EXPECT_GT(first, 100.0);
  EXPECT_LT(last, first);
}

TEST_F(RenderOutputTest, ALoopingVgmWithATailHoldsEveryPassAndNoLoop) {
  auto loopOffset = [](const std::string& vgm) {
    uint32_t v = 0;
    // The field at 0x1C is 0 when no loop is marked. It is only compared with 0, so its base is
    // not added.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(vgm[0x1C + static_cast<size_t>(i)]);
    return v;
  };
  // A song that settles into its loop within two passes (night_drive's levels still slide on).
  const std::string song = FENNICK_EXAMPLES_DIR "/songs/harvest_waltz.fnk";
  ASSERT_EQ(Render({song, (dir / "loop.vgm").string(), "--loops", "2"}), 0) << err;
  ASSERT_EQ(Render({song, (dir / "tail.vgm").string(), "--loops", "2", "--tail", "1"}), 0) << err;
  const std::string looped = ReadAll(dir / "loop.vgm"), tailed = ReadAll(dir / "tail.vgm");
  // Shows that this song does get a loop without a tail, so the 0 below is due to --tail.
  EXPECT_NE(loopOffset(looped), 0u);
  EXPECT_EQ(loopOffset(tailed), 0u);
  EXPECT_GT(tailed.size(), looped.size());  // the second pass written out
}

}  // namespace
}  // namespace fennick
