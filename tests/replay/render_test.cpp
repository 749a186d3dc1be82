// The render command: the replay examples' register streams to the clock, the chip samples a row
// takes at several frame rates, the end of a song, limits, muting, resampling, same bytes every
// time, and bad input that writes nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "commands/command_line.h"
#include "commands/song_render.h"
#include "replay/effects.h"
#include "replay/voice.h"
#include "song/module_file.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string WithoutFirstLine(const std::string& text) {
  const size_t nl = text.find('\n');
  return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

struct RenderTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("fennick_render_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Render(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    return commands::RunCommandLine(args);
  }

  // A song in which channel 0 starts a note on every row of one pattern played once.
  std::string NoteEveryRowSong(uint16_t frameRate, const std::string& name = "rows.fnk") {
    song::Song s;
    s.Patterns.slots[0] = std::make_unique<song::Pattern>();
    s.Patterns.PatternCount = 1;
    s.Instruments.fill(song::DefaultInstrument);
    s.InstrumentNumber(1)[song::Instrument::CarScaleLevel] = 0;
    for (int row = 0; row < 64; ++row) s.Patterns[0].At(row, 0) = song::PatternCell{13, 1, 0, 0, 0};
    s.FrameRate = frameRate;
    return WriteSong(s, name);
  }
  std::string WriteSong(const song::Song& s, const std::string& name) {
    const auto bytes = song::WriteModule(s);
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
};

TEST_F(RenderTest, TheReplayExamplesGiveTheirRegisterStreamsExactly) {
  const fs::path examples = fs::path(FENNICK_SHARED_DIR) / "replay-examples";
  if (!fs::exists(examples)) GTEST_SKIP() << "no shared replay examples at " << examples;
  for (const char* name : {"arpeggio", "order_repeat"}) {
    const fs::path script = dir / (std::string(name) + ".txt");
    const fs::path wav = dir / (std::string(name) + ".wav");
    ASSERT_EQ(Render({(examples / (std::string(name) + ".fnk")).string(), wav.string(), "--opl-script", script.string()}), 0);
    const std::string expected = ReadText(examples / (std::string(name) + ".txt"));
    const std::string got = ReadText(script);
    EXPECT_EQ(got.substr(0, 1), "#");
    EXPECT_TRUE(WithoutFirstLine(got) == WithoutFirstLine(expected)) << name << ": the register streams differ";
    // The sound holds every chip sample up to the end of the run, the last write's included.
    uint64_t lastSample = 0;
    std::istringstream lines(WithoutFirstLine(expected));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("s ", 0) == 0) lastSample += std::stoull(line.substr(2));
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_EQ(info.samplerate, 49716);
    EXPECT_EQ(info.channels, 1);
    EXPECT_GE(static_cast<uint64_t>(info.frames), lastSample + 1) << name;
    EXPECT_LE(static_cast<uint64_t>(info.frames), lastSample + 3) << name;
  }
}

class RecordingSink : public commands::RenderSink {
 public:
  bool Begin(std::string&) override {
    begun = true;
    return true;
  }
  bool RegisterWrite(platform::PcClock clock, uint8_t reg, uint8_t value, std::string&) override {
    writes.push_back({commands::ChipSampleOf(clock), reg, value});
    return true;
  }
  bool Samples(const int16_t*, size_t count, std::string&) override {
    samples += count;
    return true;
  }
  struct Write {
    uint64_t sample;
    uint8_t reg, value;
  };
  bool begun = false;
  std::vector<Write> writes;
  uint64_t samples = 0;
};

struct RowLengthCase {
  uint16_t fileRate;
  uint32_t divisor;  // of the rate in force
};

class RowLengthTest : public RenderTest, public ::testing::WithParamInterface<RowLengthCase> {};

TEST_P(RowLengthTest, EveryRowTakesSpeedFramesOfChipSamples) {
  const RowLengthCase c = GetParam();
  commands::RenderOptions options;
  options.songPath = NoteEveryRowSong(c.fileRate);
  RecordingSink sink;
  const commands::RenderResult result = commands::RenderSong(options, sink);
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<uint64_t> keyOns;
  for (const auto& w : sink.writes) {
    if (w.reg == 0xB0 && (w.value & 0x20) && w.value != 0x20) keyOns.push_back(w.sample);
  }
  ASSERT_EQ(keyOns.size(), 64u);
  // A row is 7 frames of d PC clocks, 24 clocks to a chip sample. The first row is up to a
  // frame shorter (the flag was already set); from then on rows follow the timer exactly.
  const double rowSamples = 7.0 * c.divisor / 24.0;
  for (size_t i = 2; i < keyOns.size(); ++i) {
    const double d = static_cast<double>(keyOns[i] - keyOns[i - 1]);
    EXPECT_LE(std::abs(d - rowSamples), 1.0) << "row " << i;
  }
  const double span = static_cast<double>(keyOns.back() - keyOns[1]);
  EXPECT_LE(std::abs(span - 62 * rowSamples), 1.0);
  EXPECT_EQ(result.frames, 64u * 7u - 1u);
  EXPECT_EQ(sink.samples, (result.endClock + 23) / 24);
  EXPECT_EQ(result.chipSamples, sink.samples);
}

// 5 frames a second is raised to 19, the slowest the timer takes.
INSTANTIATE_TEST_SUITE_P(Rates, RowLengthTest,
                         ::testing::Values(RowLengthCase{50, 23863}, RowLengthCase{70, 17045},
                                           RowLengthCase{100, 11931}, RowLengthCase{5, 62798}),
                         [](const auto& info) { return "FileRate" + std::to_string(info.param.fileRate); });

TEST_F(RenderTest, TheSongEndsWhereItWouldRepeatAndTheLastWritesSilenceEveryVoice) {
  song::Song s;
  for (int p = 0; p < 2; ++p) s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 2;
  // Positions 0 1 0 1: the second 0 is a repeat. A break after row 0 keeps it short.
  s.OrderList[0] = 0;
  s.OrderList[1] = 1;
  s.OrderList[2] = 0;
  s.SongLength = 3;
  s.Patterns[0].At(0, 0) = song::PatternCell{1, 1, replay::effect::kPatternBreak, 0, 0};
  s.Patterns[1].At(1, 0) = song::PatternCell{0, 0, replay::effect::kPositionJump, 0, 0};
  commands::RenderOptions options;
  options.songPath = WriteSong(s, "repeat.fnk");
  RecordingSink sink;
  const commands::RenderResult result = commands::RenderSong(options, sink);
  ASSERT_TRUE(result.ok) << result.error;
  // Rows played: position 0 row 0, position 1 rows 0 and 1 (B00 jumps back to a played position).
  EXPECT_EQ(result.frames, 3u * 7u - 1u);
  ASSERT_GE(sink.writes.size(), 63u);
  const auto last = sink.writes.back();
  EXPECT_EQ(last.reg, 0xB8);
  EXPECT_EQ(last.value, 0x00);
}

TEST_F(RenderTest, AFrameLimitStopsAfterTheRowInWhichItIsReached) {
  commands::RenderOptions options;
  options.songPath = NoteEveryRowSong(50);
  options.frames = 10;
  RecordingSink sink;
  const commands::RenderResult result = commands::RenderSong(options, sink);
  ASSERT_TRUE(result.ok) << result.error;
  // Rows end after 6, 13, ... frames: the limit of 10 falls in the second row.
  EXPECT_EQ(result.frames, 13u);

  options.frames.reset();
  options.seconds = 0.5;  // start-up takes a few ms; 0.5 s falls in the fourth row (rows of 0.14 s)
  RecordingSink sink2;
  const commands::RenderResult r2 = commands::RenderSong(options, sink2);
  ASSERT_TRUE(r2.ok) << r2.error;
  EXPECT_EQ(r2.frames, 27u);
}

TEST_F(RenderTest, MutedVoicesNeverKeyOn) {
  const std::string song = NoteEveryRowSong(50);
  const fs::path script = dir / "muted.txt";
  ASSERT_EQ(Render({song, (dir / "muted.wav").string(), "--mute", "1", "--opl-script", script.string(), "--frames", "30"}), 0);
  const std::string text = ReadText(script);
  EXPECT_EQ(text.find("w b0 2d"), std::string::npos);
  EXPECT_NE(text.find("mute=1"), std::string::npos);
}

TEST_F(RenderTest, TheSameInputGivesTheSameBytesAndOtherRatesAreResampled) {
  const std::string song = NoteEveryRowSong(50);
  for (const char* ext : {".wav", ".flac"}) {
    const fs::path a = dir / (std::string("a") + ext), b = dir / (std::string("b") + ext);
    ASSERT_EQ(Render({song, a.string(), "--frames", "40"}), 0);
    ASSERT_EQ(Render({song, b.string(), "--frames", "40"}), 0);
    EXPECT_TRUE(ReadText(a) == ReadText(b)) << ext;
    EXPECT_GT(fs::file_size(a), 1000u);
  }
  const fs::path native = dir / "native.wav", resampled = dir / "44100.wav";
  ASSERT_EQ(Render({song, native.string(), "--frames", "40"}), 0);
  ASSERT_EQ(Render({song, resampled.string(), "--frames", "40", "--rate", "44100"}), 0);
  SF_INFO n{}, r{};
  sf_close(sf_open(native.c_str(), SFM_READ, &n));
  sf_close(sf_open(resampled.c_str(), SFM_READ, &r));
  EXPECT_EQ(r.samplerate, 44100);
  const double expected = static_cast<double>(n.frames) * 44100.0 / (3579545.0 / 72.0);
  EXPECT_LE(std::abs(static_cast<double>(r.frames) - expected), 2.0);
}

// A damaged or hostile file: cell values beyond their ranges in every field, the fastest frame
// rate, an order list naming pattern 255 with one pattern stored, SongLength 255 and a restart
// position beyond it. The render plays it safely to its end (the sanitizer build sees every table
// access), and notes, instruments and effects beyond their ranges play as none.
TEST_F(RenderTest, HostileSongFilesPlaySafelyAndOutOfRangeCellsPlayAsNone) {
  const auto hostile = [](int row, int channel) {
    const uint8_t notes[] = {0, 37, 200, 255, 12, 36};
    const uint8_t instruments[] = {0, 32, 255, 1, 2};
    const uint8_t effects[] = {0, 1, 2, 3, 5, 6, 8, 10, 12, 15, 16, 200, 255};
    const int i = row * 9 + channel;
    return song::PatternCell{notes[i % 6], instruments[(i / 2) % 5], effects[(i / 3) % 13],
                             static_cast<uint8_t>(i % 16), static_cast<uint8_t>((i * 7) % 16)};
  };
  const auto mended = [&](int row, int channel) {
    song::PatternCell c = hostile(row, channel);
    if (c.note > 36) c.note = 0;
    if (c.instrument > 31) c.instrument = 0;
    if (c.effect > 15) c.effect = 4;  // an effect number that does nothing
    return c;
  };
  const auto songWith = [&](auto cellAt, const std::string& name) {
    song::Song s;
    s.Patterns.slots[0] = std::make_unique<song::Pattern>();
    s.Patterns.PatternCount = 1;
    for (int n = 1; n <= 2; ++n) {
      s.InstrumentNumber(n) = song::Instrument{{0x01, 0x21, 0x21, 0xF4, 0xF4, 0x44, 0x44, 0, 0, 0x10, 0x05}};
    }
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 9; ++channel) s.Patterns[0].At(row, channel) = cellAt(row, channel);
    }
    s.Patterns[0].At(63, 8) = song::PatternCell{};
    return WriteSong(s, name);
  };
  std::vector<std::vector<RecordingSink::Write>> streams;
  for (const std::string& path : {songWith(hostile, "hostile.fnk"), songWith(mended, "mended.fnk")}) {
    commands::RenderOptions options;
    options.songPath = path;
    RecordingSink sink;
    const commands::RenderResult result = commands::RenderSong(options, sink);
    ASSERT_TRUE(result.ok) << result.error;
    streams.push_back(sink.writes);
  }
  ASSERT_EQ(streams[0].size(), streams[1].size());
  for (size_t i = 0; i < streams[0].size(); ++i) {
    ASSERT_EQ(streams[0][i].reg, streams[1][i].reg) << i;
    ASSERT_EQ(streams[0][i].value, streams[1][i].value) << i;
  }

  // Parameter nibbles beyond 15 on every effect, and the header values.
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  const uint8_t effects[] = {0, 1, 2, 3, 5, 6, 10, 12, 15};
  for (int channel = 0; channel < 9; ++channel) {
    s.Patterns[0].At(0, channel) = song::PatternCell{static_cast<uint8_t>(30 + channel % 7), 1, effects[channel], 255, 200};
  }
  s.Patterns[0].At(1, 0) = song::PatternCell{0, 0, replay::effect::kPatternBreak, 0, 0};
  s.OrderList.fill(0);
  s.OrderList[100] = 255;
  s.SongLength = 255;
  s.RestartPosition = 255;
  // The fastest rate the header can hold: the load takes it as 100 and says so.
  s.FrameRate = 65535;
  commands::RenderOptions options;
  options.songPath = WriteSong(s, "header.fnk");
  RecordingSink sink;
  const commands::RenderResult result = commands::RenderSong(options, sink);
  ASSERT_TRUE(result.ok) << result.error;
  // Positions 0..254 and then 255 (the restart, beyond SongLength) play; the next would repeat
  // 255. Position 100 plays the empty pattern 255 the load added; the others play two rows of
  // pattern 0, whose note in channel 8 keys on each time.
  int keyOns = 0;
  for (const auto& w : sink.writes) keyOns += w.reg == 0xB8 && (w.value & 0x20) && w.value != 0x20 ? 1 : 0;
  EXPECT_EQ(keyOns, 255);
  // Said: the added patterns, the cells out of range and the rate.
  EXPECT_EQ(result.warnings.size(), 3u);
}

// Songs of one-row positions, each pattern with its own note in channel 1 (C-1, C-2, C-3) and
// what ends its row in channel 2; the notes keyed on tell the positions played.
struct PassCase {
  const char* name;
  std::vector<uint8_t> order;
  uint8_t restart;
  std::vector<song::PatternCell> ends;  // channel 2, row 0 of each pattern
  std::optional<int> passes;
  std::optional<uint64_t> frames;
  std::vector<int> patternsPlayed;
  int passesCompleted;
};

class PassTest : public RenderTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassTest, EachPassEndsWhereTheSongGoesBackAndTheNextBeginsThere) {
  const PassCase& c = GetParam();
  song::Song s;
  s.Instruments.fill(song::DefaultInstrument);
  for (size_t p = 0; p < c.ends.size(); ++p) {
    s.Patterns.slots[p] = std::make_unique<song::Pattern>();
    s.Patterns[static_cast<int>(p)].At(0, 0) = song::PatternCell{static_cast<uint8_t>(1 + 12 * p), 1, 0, 0, 0};
    s.Patterns[static_cast<int>(p)].At(0, 1) = c.ends[p];
  }
  s.Patterns.PatternCount = static_cast<uint16_t>(c.ends.size());
  for (size_t i = 0; i < c.order.size(); ++i) s.OrderList[i] = c.order[i];
  s.SongLength = static_cast<uint8_t>(c.order.size());
  s.RestartPosition = c.restart;
  commands::RenderOptions options;
  options.songPath = WriteSong(s, "passes.fnk");
  options.passes = c.passes;
  options.frames = c.frames;
  RecordingSink sink;
  const commands::RenderResult result = commands::RenderSong(options, sink);
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<int> played;
  for (const auto& w : sink.writes) {
    for (int p = 0; p < 3; ++p) {
      if (w.reg == 0xB0 && w.value == (replay::NoteTable[static_cast<size_t>(1 + 12 * p)] >> 8)) played.push_back(p);
    }
  }
  EXPECT_EQ(played, c.patternsPlayed);
  EXPECT_EQ(result.passes, c.passesCompleted);
  EXPECT_EQ(result.endedByLimit, c.frames.has_value());
}

constexpr uint8_t kBreak = replay::effect::kPatternBreak, kJump = replay::effect::kPositionJump;
const song::PatternCell kEndRow{0, 0, kBreak, 0, 0};
INSTANTIATE_TEST_SUITE_P(
    Songs, PassTest,
    ::testing::Values(
        PassCase{"OnePassByDefault", {0, 1, 2}, 0, {kEndRow, kEndRow, kEndRow}, {}, {}, {0, 1, 2}, 1},
        PassCase{"PassesAfterTheFirstStartAtTheRestartPosition", {0, 1, 2}, 1, {kEndRow, kEndRow, kEndRow}, 3, {},
                 {0, 1, 2, 1, 2, 1, 2}, 3},
        PassCase{"AJumpBackEndsAPass", {0, 1, 2}, 0, {kEndRow, kEndRow, song::PatternCell{0, 0, kJump, 0, 1}}, 2, {},
                 {0, 1, 2, 1, 2}, 2},
        // Rows of 7 frames, the first a frame short: 34 frames end the fifth row.
        PassCase{"ALimitAlonePlaysOnOverTheWrap", {0, 1, 2}, 0, {kEndRow, kEndRow, kEndRow}, {}, 30,
                 {0, 1, 2, 0, 1}, 1},
        PassCase{"ALimitEndsPassesEarly", {0, 1, 2}, 1, {kEndRow, kEndRow, kEndRow}, 5, 30, {0, 1, 2, 1, 2}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<int16_t> ReadSamples(const fs::path& p) {
  SF_INFO info{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<int16_t> samples(static_cast<size_t>(info.frames));
  sf_read_short(f, samples.data(), info.frames);
  sf_close(f);
  return samples;
}

// A loud song: two voices of full-level notes.
song::Song LoudSong() {
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  s.InstrumentNumber(1) = song::Instrument{{0x00, 0x21, 0x21, 0xF2, 0xF2, 0x24, 0x24, 0, 0, 0x10, 0x00}};
  for (int row = 0; row < 16; row += 2) {
    s.Patterns[0].At(row, 0) = song::PatternCell{13, 1, 0, 0, 0};
    s.Patterns[0].At(row, 2) = song::PatternCell{17, 1, 0, 0, 0};
  }
  s.Patterns[0].At(15, 1) = song::PatternCell{0, 0, kBreak, 0, 0};
  return s;
}

// Every sample is the plain render's, scaled by the gain and, over the last S seconds, by a
// line falling to 0; the samples taken past 16 bits are clipped, and their number is said.
TEST_F(RenderTest, GainAndFadeScaleEverySampleAndClippingIsCounted) {
  const std::string song = WriteSong(LoudSong(), "loud.fnk");
  const fs::path plainPath = dir / "plain.wav", louderPath = dir / "louder.wav";
  ASSERT_EQ(Render({song, plainPath.string()}), 0);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Render({song, louderPath.string(), "--gain", "24", "--fade", "0.5"}), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::vector<int16_t> plain = ReadSamples(plainPath), louder = ReadSamples(louderPath);
  ASSERT_EQ(plain.size(), louder.size());
  const double gain = std::pow(10.0, 24.0 / 20.0);
  const auto fade = static_cast<size_t>(std::llround(0.5 * 3579545.0 / 72.0));
  ASSERT_GT(plain.size(), fade);
  uint64_t clipped = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const size_t left = plain.size() - i;
    const double line = left <= fade ? static_cast<double>(left - 1) / static_cast<double>(fade) : 1.0;
    const double v = std::nearbyint(plain[i] * gain * line);
    if (v > 32767 || v < -32768) ++clipped;
    ASSERT_EQ(louder[i], static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0))) << "sample " << i;
  }
  ASSERT_GT(clipped, 0u);
  EXPECT_EQ(louder.back(), 0);
  EXPECT_NE(err.find(louderPath.string() + ": " + std::to_string(clipped) + " samples clipped at a gain of 24 dB"),
            std::string::npos)
      << err;

  // Without a gain nothing is clipped or said.
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Render({song, (dir / "faded.wav").string(), "--fade", "0.5"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Stems: one file per channel that plays a note, each as long as the mix and adding up to it.
// The speed change sits in a channel without notes: it still rules every stem's timing.
TEST_F(RenderTest, StemsHoldOneChannelEachAndAddUpToTheMix) {
  song::Song s = LoudSong();
  s.Patterns[0].At(0, 4) = song::PatternCell{0, 0, replay::effect::kSetSpeed, 0, 3};
  const std::string song = WriteSong(s, "stems.fnk");
  const fs::path stems = dir / "stems";
  ASSERT_EQ(Render({song, (dir / "mix.wav").string(), "--stems", stems.string()}), 0);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(stems)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"mix-1.wav", "mix-3.wav"}));
  const std::vector<int16_t> mix = ReadSamples(dir / "mix.wav");
  const std::vector<int16_t> one = ReadSamples(stems / "mix-1.wav"), three = ReadSamples(stems / "mix-3.wav");
  ASSERT_EQ(one.size(), mix.size());
  ASSERT_EQ(three.size(), mix.size());
  // The chip's output goes through its DAC's floating-point format: each file is exact to
  // within one step of it at its own level. The silencing of all voices before the first row
  // and after the last clicks in the channels without a stem: those few milliseconds differ.
  const auto step = [](int v) {
    int p = 1;
    while (std::abs(v) >= 512 * p) p *= 2;
    return p;
  };
  const size_t from = 2500, to = mix.size() - 150;
  bool bothSound = false;
  for (size_t i = from; i < to; ++i) {
    ASSERT_LT(std::abs(one[i] + three[i] - mix[i]), step(one[i]) + step(three[i]) + step(mix[i])) << "sample " << i;
    bothSound = bothSound || (one[i] != 0 && three[i] != 0);
  }
  EXPECT_TRUE(bothSound);

  // A muted channel plays no note: it has no stem.
  fs::remove_all(stems);
  ASSERT_EQ(Render({song, (dir / "mix.wav").string(), "--stems", stems.string(), "--mute", "3"}), 0);
  names.clear();
  for (const auto& e : fs::directory_iterator(stems)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"mix-1.wav"}));

  // A stem that cannot be written leaves nothing behind: the mix that was there before stays as
  // it was, no stem before it is left, and no unfinished file.
  fs::remove_all(stems);
  std::ofstream(dir / "mix.wav") << "the old mix";
  fs::create_directories(stems / "mix-3.wav");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Render({song, (dir / "mix.wav").string(), "--stems", stems.string()}), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "fennick render: " + (stems / "mix-3.wav").string() + ": cannot create: is a directory\n");
  std::ifstream oldMix(dir / "mix.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldMix), {}), "the old mix");
  EXPECT_FALSE(fs::exists(stems / "mix-1.wav"));
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    EXPECT_EQ(e.path().string().find(".partial-"), std::string::npos) << e.path();
  }
}

TEST_F(RenderTest, BadInputWritesNothingAndExits1) {
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  auto bytes = song::WriteModule(s);
  bytes.resize(2000);
  const fs::path cut = dir / "cut.fnk";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 2000);
  const fs::path out = dir / "out.wav", script = dir / "out.txt";
  const std::vector<std::vector<std::string>> cases = {
      {(dir / "missing.fnk").string(), out.string(), "--opl-script", script.string()},
      {cut.string(), out.string(), "--opl-script", script.string()},
      {NoteEveryRowSong(50), (dir / "out.mp3").string()},
      {NoteEveryRowSong(50), out.string(), "--frames", "0"},
      {NoteEveryRowSong(50), out.string(), "--mute", "10"},
      {NoteEveryRowSong(50)},
  };
  for (const auto& args : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Render(args), 1) << args[0];
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("fennick render: ", 0), 0u) << err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(script));
  }
  // Nothing left behind under a temporary name either.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".fennick-", 0), std::string::npos) << entry.path();
  }
}

TEST_F(RenderTest, OutputsGoThroughLinksAndALinkLoopIsSaidToBeOne) {
  const std::string song = NoteEveryRowSong(50);
  fs::create_directories(dir / "real");
  for (const char* name : {"out.wav", "out.vgm", "out.txt"}) fs::create_symlink(fs::path("real") / name, dir / name);
  ASSERT_EQ(Render({song, (dir / "out.wav").string(), "--opl-script", (dir / "out.txt").string()}), 0);
  ASSERT_EQ(Render({song, (dir / "out.vgm").string()}), 0);
  for (const char* name : {"out.wav", "out.vgm", "out.txt"}) {
    EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
    EXPECT_GT(fs::file_size(dir / "real" / name), 100u) << name;
  }

  // A link to itself names no file: said as such, with exit 1 and nothing written.
  for (const char* name : {"loop.wav", "loop.flac", "loop.vgm", "loop.txt", "loops"}) {
    fs::create_symlink(name, dir / name);
  }
  const std::string ok = (dir / "ok.wav").string(), loop = (dir / "loop").string();
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{song, loop + ".wav"}, loop + ".wav: cannot create: symbolic link loop"},
      {{song, loop + ".flac"}, loop + ".flac: cannot create: symbolic link loop"},
      {{song, loop + ".vgm"}, loop + ".vgm: cannot create: symbolic link loop"},
      {{song, ok, "--opl-script", loop + ".txt"}, loop + ".txt: cannot create: symbolic link loop"},
      {{song, ok, "--stems", loop + "s"}, loop + "s: symbolic link loop"},
  };
  for (const auto& [args, error] : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Render(args), 1) << error;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fennick render: " + error + "\n");
    EXPECT_FALSE(fs::exists(ok));
  }
}

// A disk that fills up is "disk full" in every format: on /dev/full (written in place) and,
// where a small file system can be mounted, in a file replaced through its temporary file.
TEST_F(RenderTest, AFullDiskIsSaidInTheSameWordsForEveryFormat) {
  const std::string song = NoteEveryRowSong(50);
  const char* const kFormats[] = {"wav", "flac", "vgm"};
  if (fs::exists("/dev/full")) {
    for (const char* ext : kFormats) {
      const std::string out = (dir / (std::string("full.") + ext)).string();
      fs::create_symlink("/dev/full", out);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(Render({song, out}), 1);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fennick render: " + out + ": cannot write: disk full\n");
    }
  }

  // In a mount namespace of a child's own, so that nothing outside it ever sees the mount.
  const fs::path small = dir / "small", log = dir / "log";
  fs::create_directories(small);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0) {
      ::_exit(77);
    }
    std::ofstream(small / "old.wav") << "old sound";
    {
      std::ofstream fill(small / "fill", std::ios::binary);
      const std::string block(512, 'x');
      for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) {
      }
    }
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(logFd, 2);
    int failures = 0;
    for (const char* ext : kFormats) {
      failures += Render({song, (small / (std::string("out.") + ext)).string()}) == 1 ? 0 : 1;
    }
    failures += Render({song, (small / "old.wav").string()}) == 1 ? 0 : 1;
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(small)) left.insert(e.path().filename().string());
    for (const auto& name : left) std::fprintf(stderr, "left %s\n", name.c_str());
    std::fprintf(stderr, "old.wav holds %s\n", ReadText(small / "old.wav").c_str());
    std::fflush(stderr);
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string s = small.string();
  EXPECT_EQ(ReadText(log), "fennick render: " + s + "/out.wav: cannot write: disk full\n"
                           "fennick render: " + s + "/out.flac: cannot write: disk full\n"
                           "fennick render: " + s + "/out.vgm: cannot write: disk full\n"
                           "fennick render: " + s + "/old.wav: cannot write: disk full\n"
                           "left fill\nleft old.wav\nold.wav holds old sound\n");
}

}  // namespace
}  // namespace fennick
