// VGM output read back by a reader built here from the format's layout: the header, the
// command stream and the GD3 tag. The writes are those of the chip script of the same render,
// at the same times; the loop sits where the song goes back to and closes on the registers it
// began with; a fade is written into the operator levels.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "commands/command_line.h"
#include "commands/song_render.h"
#include "commands/vgm_file.h"
#include "host/chip_renderer/chip_renderer.h"
#include "opl2/script.h"
#include "replay/effects.h"
#include "song/module_file.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;

// --- The reader -------------------------------------------------------------------------------

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct VgmRead {
  struct Write {
    uint64_t at;  // in 1/44 100 s
    uint8_t reg, value;
  };
  uint32_t version = 0, chipClock = 0, totalSamples = 0, loopSamples = 0;
  uint8_t loopModifier = 0;
  std::vector<Write> writes;
  uint64_t waited = 0;                // the sum of every wait in the stream
  std::optional<size_t> loopWrite;    // the first write at or after the loop offset
  uint64_t loopAt = 0;                // the time at the loop offset
  std::array<uint8_t, 256> registersAtLoop{};
  std::array<uint8_t, 256> registersAtEnd{};
  std::vector<std::u16string> tags;   // the GD3 strings
};

// Reads a 1.51 file of one YM3812; a failure says what is wrong with the bytes.
::testing::AssertionResult ReadVgm(const std::vector<uint8_t>& b, VgmRead& v) {
  if (b.size() < 0x80 || std::string(b.begin(), b.begin() + 4) != "Vgm ") return ::testing::AssertionFailure() << "no ident";
  if (Le32(b, 0x04) != b.size() - 4) return ::testing::AssertionFailure() << "end-of-file offset " << Le32(b, 0x04);
  v.version = Le32(b, 0x08);
  v.totalSamples = Le32(b, 0x18);
  const uint32_t loopRel = Le32(b, 0x1C);
  v.loopSamples = Le32(b, 0x20);
  v.chipClock = Le32(b, 0x50);
  v.loopModifier = b[0x7F];
  const size_t data = 0x34 + Le32(b, 0x34);
  const size_t gd3 = 0x14 + Le32(b, 0x14);
  const size_t loop = loopRel ? 0x1C + loopRel : 0;  // 0: no loop (the header is there)
  std::array<uint8_t, 256> regs{};
  size_t at = data;
  for (;;) {
    if (loop != 0 && at == loop) {
      v.loopWrite = v.writes.size();
      v.loopAt = v.waited;
      v.registersAtLoop = regs;
    }
    if (at >= b.size()) return ::testing::AssertionFailure() << "no end command";
    const uint8_t c = b[at];
    if (c == 0x66) {
      ++at;
      break;
    }
    if (c == 0x5A) {
      v.writes.push_back({v.waited, b[at + 1], b[at + 2]});
      regs[b[at + 1]] = b[at + 2];
      at += 3;
    } else if (c == 0x61) {
      v.waited += b[at + 1] | b[at + 2] << 8;
      at += 3;
    } else if (c == 0x62 || c == 0x63) {
      v.waited += c == 0x62 ? 735 : 882;
      ++at;
    } else if ((c & 0xF0) == 0x70) {
      v.waited += (c & 0x0F) + 1u;
      ++at;
    } else {
      return ::testing::AssertionFailure() << "command " << int{c} << " at " << at;
    }
  }
  v.registersAtEnd = regs;
  if (loop != 0 && !v.loopWrite) return ::testing::AssertionFailure() << "the loop offset is not at a command";
  if (at != gd3) return ::testing::AssertionFailure() << "the GD3 tag is not right after the data";
  if (std::string(b.begin() + static_cast<long>(gd3), b.begin() + static_cast<long>(gd3) + 4) != "Gd3 " ||
      Le32(b, gd3 + 4) != 0x100 || gd3 + 12 + Le32(b, gd3 + 8) != b.size()) {
    return ::testing::AssertionFailure() << "bad GD3 header";
  }
  std::u16string s;
  for (size_t i = gd3 + 12; i + 1 < b.size(); i += 2) {
    const auto unit = static_cast<char16_t>(b[i] | b[i + 1] << 8);
    if (unit == 0) {
      v.tags.push_back(s);
      s.clear();
    } else {
      s += unit;
    }
  }
  if (v.tags.size() != 11) return ::testing::AssertionFailure() << v.tags.size() << " GD3 strings";
  return ::testing::AssertionSuccess();
}

// --- Fixtures ---------------------------------------------------------------------------------

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

opl2::Script ReadScript(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  opl2::Script script;
  std::string error;
  EXPECT_TRUE(opl2::ParseScript(text.str(), script, error)) << error;
  return script;
}

int64_t SoundFrames(const fs::path& p) {
  SF_INFO info{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.frames;
}

constexpr double kChipRate = 3579545.0 / 72.0;
constexpr double kVgmRate = 44100.0;
// Frames of the 50 Hz timer in 1/44 100 s.
constexpr double kFrame = 23863.0 / 1193180.0 * kVgmRate;

struct VgmTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("fennick_vgm_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Render(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    ::testing::internal::CaptureStderr();
    const int code = commands::RunCommandLine(args);
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }
  std::string WriteSong(const song::Song& s, const std::string& name) {
    const auto bytes = song::WriteModule(s);
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::string err;
};

// The writes of the script and of the file are the same, in the same order, each at its own
// time: the script's chip sample (the first after the write's PC clock) and the file's nearest
// 1/44 100 s lie less than one of each apart.
void ExpectTheScriptsWrites(const VgmRead& v, const opl2::Script& script) {
  ASSERT_GE(v.writes.size(), script.writes.size());
  for (size_t i = 0; i < script.writes.size(); ++i) {
    ASSERT_EQ(v.writes[i].reg, script.writes[i].reg) << "write " << i;
    ASSERT_EQ(v.writes[i].value, script.writes[i].value) << "write " << i;
    const double apart = std::abs(static_cast<double>(v.writes[i].at) / kVgmRate -
                                  static_cast<double>(script.writes[i].position) / kChipRate);
    ASSERT_LE(apart, 0.5 / kVgmRate + 1.0 / kChipRate) << "write " << i;
  }
}

// The writes after the script's, if any, close the loop: they come at the very end, and leave
// the registers as the loop found them.
void ExpectTheLoopClosed(const VgmRead& v, size_t scriptWrites) {
  ASSERT_TRUE(v.loopWrite.has_value());
  for (size_t i = scriptWrites; i < v.writes.size(); ++i) EXPECT_EQ(v.writes[i].at, v.waited) << "write " << i;
  for (int reg = 0; reg < 256; ++reg) {
    EXPECT_EQ(v.registersAtEnd[static_cast<size_t>(reg)], v.registersAtLoop[static_cast<size_t>(reg)]) << "register " << reg;
  }
  EXPECT_EQ(v.loopSamples, v.waited - v.loopAt);
}

TEST_F(VgmTest, TheReplayExamplesGiveTheScriptsWritesAtTheirTimesWithTheLoopWhereTheSongRepeats) {
  const fs::path examples = fs::path(FENNICK_SHARED_DIR) / "replay-examples";
  if (!fs::exists(examples)) GTEST_SKIP() << "no shared replay examples at " << examples;
  for (const std::string name : {"arpeggio", "order_repeat"}) {
    SCOPED_TRACE(name);
    const fs::path song = examples / (name + ".fnk");
    const fs::path vgm = dir / (name + ".vgm"), script = dir / (name + ".txt"), wav = dir / (name + ".wav");
    ASSERT_EQ(Render({song.string(), vgm.string(), "--opl-script", script.string()}), 0) << err;
    ASSERT_EQ(Render({song.string(), wav.string()}), 0) << err;
    VgmRead v;
    ASSERT_TRUE(ReadVgm(ReadBytes(vgm), v));
    EXPECT_EQ(v.version, 0x151u);
    EXPECT_EQ(v.chipClock, 3579545u);
    EXPECT_EQ(v.tags[0], std::u16string(name.begin(), name.end()));  // the song's name, without ".fnk"
    EXPECT_EQ(v.tags[9], u"Fennick");
    const opl2::Script s = ReadScript(script);
    ExpectTheScriptsWrites(v, s);
    // The waits add up to the header's count and to the sound's length, to one 1/44 100 s.
    EXPECT_EQ(v.waited, v.totalSamples);
    EXPECT_LE(std::abs(static_cast<double>(v.waited) - static_cast<double>(SoundFrames(wav)) * kVgmRate / kChipRate), 1.0);
    // Both songs repeat; the loop starts where the render says the repeat begins.
    commands::RenderOptions options;
    options.songPath = song.string();
    options.chipSound = false;
    struct NoSink : commands::RenderSink {
      bool Begin(std::string&) override { return true; }
      bool RegisterWrite(platform::PcClock, uint8_t, uint8_t, std::string&) override { return true; }
      bool Samples(const int16_t*, size_t, std::string&) override { return true; }
    } sink;
    const commands::RenderResult r = commands::RenderSong(options, sink);
    ASSERT_TRUE(r.ok && r.repeatClock);
    EXPECT_EQ(v.loopAt, commands::VgmSampleAt(*r.repeatClock));
    ExpectTheLoopClosed(v, s.writes.size());
    EXPECT_EQ(v.loopModifier, 0);
  }
}

// Songs of one-row positions (a note in channel 1, the end of the pattern in channel 2) whose
// repeat begins in several ways; the loop is as long as the rows from there to the end.
struct LoopCase {
  const char* name;
  std::vector<uint8_t> order;
  uint8_t restart;
  std::vector<song::PatternCell> ends;  // channel 2, row 0 of each pattern
  std::optional<int> loopRows;          // none: the repeat begins at a row the first pass never played
};

class VgmLoopTest : public VgmTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(VgmLoopTest, TheLoopIsTheRowsFromWhereTheSongGoesBack) {
  const LoopCase& c = GetParam();
  song::Song s;
  for (size_t p = 0; p < c.ends.size(); ++p) {
    s.Patterns.slots[p] = std::make_unique<song::Pattern>();
    auto& pattern = s.Patterns[static_cast<int>(p)];
    pattern.At(0, 0) = song::PatternCell{static_cast<uint8_t>(1 + 12 * p), static_cast<uint8_t>(1 + p % 2), 0, 0, 0};
    pattern.At(0, 1) = c.ends[p];
    for (int row = 4; row < 64; ++row) pattern.At(row, 1) = song::PatternCell{0, 0, replay::effect::kPatternBreak, 0, 0};
  }
  s.Patterns.PatternCount = static_cast<uint16_t>(c.ends.size());
  s.InstrumentNumber(2)[song::Instrument::FeedbackConnection] = 0x01;  // an instrument change at the wrap
  for (size_t i = 0; i < c.order.size(); ++i) s.OrderList[i] = c.order[i];
  s.SongLength = static_cast<uint8_t>(c.order.size());
  s.RestartPosition = c.restart;
  const std::string songPath = WriteSong(s, "loop.fnk");
  const fs::path vgm = dir / "loop.vgm", script = dir / "loop.txt";
  ASSERT_EQ(Render({songPath, vgm.string(), "--opl-script", script.string(), "--loops", "3"}), 0) << err;
  VgmRead v;
  ASSERT_TRUE(ReadVgm(ReadBytes(vgm), v));
  const opl2::Script sc = ReadScript(script);
  ExpectTheScriptsWrites(v, sc);
  if (!c.loopRows) {
    EXPECT_FALSE(v.loopWrite.has_value());
    EXPECT_EQ(v.writes.size(), sc.writes.size());
    return;
  }
  ExpectTheLoopClosed(v, sc.writes.size());
  // The loop runs to the end of the final silencing, a few writes after its last row.
  const double rows = static_cast<double>(v.loopSamples) / (7 * kFrame);
  EXPECT_NEAR(rows, *c.loopRows, 0.05);
  EXPECT_EQ(v.loopModifier, 3 * 8);
}

using song::PatternCell;
constexpr uint8_t kBreak = replay::effect::kPatternBreak, kJump = replay::effect::kPositionJump;
INSTANTIATE_TEST_SUITE_P(
    Repeats, VgmLoopTest,
    ::testing::Values(
        // A position plays rows 0..4 unless its row 0 ends it.
        LoopCase{"WrapToTheRestartPosition", {0, 1, 2}, 1, {{}, {}, {}}, 10},
        LoopCase{"JumpBack", {0, 1, 2}, 0, {{}, {}, PatternCell{0, 0, kJump, 0, 1}}, 6},
        LoopCase{"BreakIntoARowOfTheRestart", {0, 1}, 0, {{}, PatternCell{0, 0, kBreak, 0, 2}}, 4},
        LoopCase{"BreakIntoARowNeverPlayed", {0, 1}, 0, {{}, PatternCell{0, 0, kBreak, 1, 4}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VgmTest, ALimitedRenderHasNoLoopAndEndsWithTheFinalSilencing) {
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  for (int row = 0; row < 64; row += 4) s.Patterns[0].At(row, 0) = song::PatternCell{13, 1, 0, 0, 0};
  const std::string songPath = WriteSong(s, "limited.fnk");
  const fs::path vgm = dir / "limited.vgm", script = dir / "limited.txt", wav = dir / "limited.wav";
  ASSERT_EQ(Render({songPath, vgm.string(), "--opl-script", script.string(), "--frames", "60"}), 0) << err;
  ASSERT_EQ(Render({songPath, wav.string(), "--frames", "60"}), 0) << err;
  VgmRead v;
  ASSERT_TRUE(ReadVgm(ReadBytes(vgm), v));
  const opl2::Script sc = ReadScript(script);
  ExpectTheScriptsWrites(v, sc);
  EXPECT_EQ(v.writes.size(), sc.writes.size());
  EXPECT_FALSE(v.loopWrite.has_value());
  EXPECT_EQ(v.loopSamples, 0u);
  EXPECT_EQ(v.waited, v.totalSamples);
  EXPECT_LE(std::abs(static_cast<double>(v.waited) - static_cast<double>(SoundFrames(wav)) * kVgmRate / kChipRate), 1.0);
}

// The faded file played by the chip: the same sound as the plain one up to the fade, then
// falling as the amplitude line does, to silence.
TEST_F(VgmTest, AFadeIsWrittenIntoTheLevelsAndTheFileEndsWithoutALoop) {
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  // Held tones: fast attack, a slow decay to a high sustain.
  s.InstrumentNumber(1) = song::Instrument{{0x00, 0x21, 0x21, 0xF2, 0xF2, 0x24, 0x24, 0, 0, 0x10, 0x00}};
  s.InstrumentNumber(2) = s.InstrumentNumber(1);
  s.InstrumentNumber(2)[song::Instrument::FeedbackConnection] = 0x01;  // both operators heard
  for (int row = 0; row < 64; row += 2) {
    s.Patterns[0].At(row, 0) = song::PatternCell{13, 1, 0, 0, 0};
    s.Patterns[0].At(row, 1) = song::PatternCell{20, 2, 0, 0, 0};
  }
  const std::string songPath = WriteSong(s, "fade.fnk");
  const fs::path plainPath = dir / "plain.vgm", fadedPath = dir / "faded.vgm";
  ASSERT_EQ(Render({songPath, plainPath.string()}), 0) << err;
  ASSERT_EQ(Render({songPath, fadedPath.string(), "--fade", "4"}), 0) << err;
  VgmRead plain, faded;
  ASSERT_TRUE(ReadVgm(ReadBytes(plainPath), plain));
  ASSERT_TRUE(ReadVgm(ReadBytes(fadedPath), faded));
  EXPECT_FALSE(faded.loopWrite.has_value());
  EXPECT_EQ(faded.totalSamples, plain.totalSamples);

  const auto play = [](const VgmRead& v, uint64_t samples) {
    std::vector<host::StampedWrite> writes;
    for (const auto& w : v.writes) writes.push_back({w.at * 1193180 / 44100, w.reg, w.value});
    return host::RenderWrites(writes, samples);
  };
  const auto samples = static_cast<uint64_t>(plain.totalSamples * kChipRate / kVgmRate);
  const std::vector<int16_t> a = play(plain, samples), b = play(faded, samples);
  const auto fadeStart = static_cast<size_t>(static_cast<double>(samples) - 4 * kChipRate);
  for (size_t i = 0; i < fadeStart; ++i) ASSERT_EQ(a[i], b[i]) << "sample " << i;
  const auto level = [](const std::vector<int16_t>& x, size_t from, size_t n) {
    double sum = 0;
    for (size_t i = from; i < from + n; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(n));
  };
  // Half a second windows at a quarter, half and nine tenths of the way down.
  const auto window = static_cast<size_t>(kChipRate / 2);
  for (double at : {0.25, 0.5, 0.9}) {
    const auto from = fadeStart + static_cast<size_t>(at * 4 * kChipRate) - window / 2;
    EXPECT_NEAR(level(b, from, window) / level(a, from, window), 1.0 - at, 0.03) << at;
  }
}

// File names are bytes: UTF-8 becomes UTF-16 (pairs beyond the first plane), and a byte that is
// not UTF-8 is the replacement character.
TEST(VgmTag, TheSongsNameIsSpelledInUtf16) {
  const std::vector<std::pair<std::string, std::u16string>> names = {
      {"song.fnk", u"song.fnk"},
      {"\xC3\xBC" "ber.fnk", u"\u00FCber.fnk"},
      {"\xE6\x9B\xB2", u"\u66F2"},
      {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
      {"a\xFF" "b\xC3", u"a\uFFFDb\uFFFD"},
      {"\xC0\xAF\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // an overlong form, a surrogate
  };
  for (const auto& [bytes, expected] : names) {
    commands::VgmContent c;
    c.title = bytes;
    c.program = "Fennick";
    c.endClock = 1193180;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(commands::BuildVgm(c, file, error)) << error;
    VgmRead v;
    ASSERT_TRUE(ReadVgm(file, v));
    EXPECT_EQ(v.tags[0], expected) << bytes;
    EXPECT_EQ(v.tags[9], u"Fennick");
    EXPECT_EQ(v.totalSamples, 44100u);
  }
}

}  // namespace
}  // namespace fennick
