// VGM output read back by a reader built here from the format's layout: the header, the
// command stream and the GD3 tag. The writes are those of the chip script of the same render,
// at the same times; the loop sits where the song goes back to and closes on the registers it
// began with; a fade is written into the operator levels.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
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
#include "support/file_bytes.h"
#include "support/render_fixture.h"

namespace fennick {
namespace {

using testing::ReadBytes;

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

constexpr double kChipRate = 1193180.0 / 24.0;  // the chip's samples in the PC's clock
constexpr double kVgmRate = 44100.0;
// Frames of the 50 Hz timer in 1/44 100 s.
constexpr double kFrame = 23863.0 / 1193180.0 * kVgmRate;

struct VgmTest : testing::RenderCommandTest {
  std::string WriteSong(const song::Song& s, const std::string& name) {
    const auto bytes = song::WriteModule(s);
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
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

// What a player plays when the file asks it for its loops (8 in the modifier for each): the
// stream to the end, then from the loop offset to the end as many times more as that asks.
struct Unrolled {
  std::vector<VgmRead::Write> writes;
  uint64_t length = 0;  // in 1/44 100 s
};

Unrolled Unroll(const VgmRead& v) {
  Unrolled u{v.writes, v.waited};
  if (!v.loopWrite) return u;
  const int loops = v.loopModifier / 8;
  for (int k = 1; k < loops; ++k) {
    for (size_t i = *v.loopWrite; i < v.writes.size(); ++i) {
      u.writes.push_back({v.writes[i].at + static_cast<uint64_t>(k) * v.loopSamples, v.writes[i].reg, v.writes[i].value});
    }
  }
  u.length = v.waited + static_cast<uint64_t>(std::max(0, loops - 1)) * v.loopSamples;
  return u;
}

// The file played through its loops is the render of as many passes: the same writes in the
// same order, each within one 1/44 100 s of its time (and the script's own chip sample), and as
// long as the sound to within 3 samples. A looping file ends where the song goes on into its
// next pass: the render's final silencing after the last pass, a few dozen writes over about
// 2 ms, is what it leaves out, so its length is that of the sound up to that silencing.
void ExpectTheRender(const VgmRead& v, const opl2::Script& script, double soundSamples) {
  const Unrolled u = Unroll(v);
  ASSERT_LE(u.writes.size(), script.writes.size());
  for (size_t i = 0; i < u.writes.size(); ++i) {
    ASSERT_EQ(u.writes[i].reg, script.writes[i].reg) << "write " << i;
    ASSERT_EQ(u.writes[i].value, script.writes[i].value) << "write " << i;
    const double apart = std::abs(static_cast<double>(u.writes[i].at) / kVgmRate -
                                  static_cast<double>(script.writes[i].position) / kChipRate);
    ASSERT_LE(apart, 1.0 / kVgmRate + 1.0 / kChipRate) << "write " << i << " of " << u.writes.size();
  }
  const size_t leftOut = script.writes.size() - u.writes.size();
  double end = soundSamples * kVgmRate / kChipRate;
  if (leftOut > 0) {
    EXPECT_TRUE(v.loopWrite.has_value()) << "a file without a loop holds every write";
    EXPECT_LE(leftOut, 9u * 7u) << "more than the final silencing is missing";
    end = static_cast<double>(script.writes[u.writes.size()].position) * kVgmRate / kChipRate;
    EXPECT_LE(soundSamples * kVgmRate / kChipRate - end, 120.0) << "the final silencing lasts a few ms";
  }
  EXPECT_NEAR(static_cast<double>(u.length), end, 3.0);
  EXPECT_EQ(v.waited, v.totalSamples);
  if (v.loopWrite) {
    EXPECT_EQ(v.loopSamples, v.waited - v.loopAt);
    // The registers are the same at both ends of the loop, so nothing had to be put back.
    EXPECT_EQ(v.registersAtEnd, v.registersAtLoop);
  }
}

TEST_F(VgmTest, TheReplayExamplesGiveTheScriptsWritesAtTheirTimes) {
  const fs::path examples = fs::path(FENNICK_SHARED_DIR) / "replay-examples";
  if (!fs::exists(examples)) GTEST_SKIP() << "no shared replay examples at " << examples;
  for (const std::string name : {"arpeggio", "order_repeat"}) {
    SCOPED_TRACE(name);
    const fs::path song = examples / (name + ".fnk");
    const fs::path vgm = dir / (name + ".vgm"), script = dir / (name + ".txt"), wav = dir / (name + ".wav");
    ASSERT_EQ(Render({song.string(), vgm.string(), "--opl-script", script.string(), "--loops", "2"}), 0) << err;
    ASSERT_EQ(Render({song.string(), wav.string(), "--loops", "2"}), 0) << err;
    VgmRead v;
    ASSERT_TRUE(ReadVgm(ReadBytes(vgm), v));
    EXPECT_EQ(v.version, 0x151u);
    EXPECT_EQ(v.chipClock, 3579545u);
    EXPECT_EQ(v.tags[0], std::u16string(name.begin(), name.end()));  // the song's name, without ".fnk"
    EXPECT_EQ(v.tags[9], u"Fennick");
    ExpectTheRender(v, ReadScript(script), static_cast<double>(SoundFrames(wav)));
  }
}

// The example songs and the corpus's MODs, imported with the example instruments so that they
// sound, for one to three passes: each file plays as the render of as many passes does. The
// sound's length is the WAV's (checked against a real one for the examples).
struct VgmPassesTest : VgmTest {
  double SoundSamples(const std::string& song, int passes) {
    commands::RenderOptions options;
    options.songPath = song;
    options.passes = passes;
    options.chipSound = false;
    struct NoSink : commands::RenderSink {
      bool Begin(std::string&) override { return true; }
      bool RegisterWrite(platform::PcClock, uint8_t, uint8_t, std::string&) override { return true; }
      bool Samples(const int16_t*, size_t, std::string&) override { return true; }
    } sink;
    const commands::RenderResult r = commands::RenderSong(options, sink);
    EXPECT_TRUE(r.ok) << r.error;
    return static_cast<double>(r.chipSamples);
  }
  // Renders `song` for `passes` passes and checks the file against the render.
  VgmRead Check(const std::string& song, int passes) {
    SCOPED_TRACE(song + ", " + std::to_string(passes) + " passes");
    const fs::path vgm = dir / "out.vgm", script = dir / "out.txt";
    EXPECT_EQ(Render({song, vgm.string(), "--opl-script", script.string(), "--loops", std::to_string(passes)}), 0) << err;
    VgmRead v;
    EXPECT_TRUE(ReadVgm(ReadBytes(vgm), v));
    ExpectTheRender(v, ReadScript(script), SoundSamples(song, passes));
    // Without a loop the file says so; with one, the player is asked for the loops that make
    // up the passes.
    EXPECT_EQ(err.find("no loop is marked") != std::string::npos, !v.loopWrite.has_value()) << err;
    return v;
  }
};

class VgmExampleTest : public VgmPassesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VgmExampleTest, TheSongPlaysAsItsRender) {
  const std::string song = (fs::path(FENNICK_EXAMPLES_DIR) / "songs" / (std::string(GetParam()) + ".fnk")).string();
  const fs::path wav = dir / "out.wav";
  ASSERT_EQ(Render({song, wav.string(), "--loops", "2"}), 0) << err;
  EXPECT_EQ(static_cast<double>(SoundFrames(wav)), SoundSamples(song, 2));
  for (int passes = 1; passes <= 3; ++passes) Check(song, passes);
}

INSTANTIATE_TEST_SUITE_P(Examples, VgmExampleTest, ::testing::Values("blue_hour", "harvest_waltz", "night_drive"),
                         [](const auto& info) { return std::string(info.param); });

// Passes that begin at two places in turn: position 0 ends at its row 1 in a pass begun at row 0
// and jumps back to itself from row 5 in a pass begun there. From the second pass on the loop is
// two passes long, so it is marked only where the passes end on it: three passes are one and a
// loop played once, four are two and a loop (from the third), five a loop played twice.
TEST_F(VgmPassesTest, ALoopOfTwoPassesIsMarkedWhereThePassesEndOnIt) {
  song::Song s;
  for (int p = 0; p < 2; ++p) {
    s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
    s.Patterns[p].At(0, 0) = song::PatternCell{static_cast<uint8_t>(13 + p), 1, 0, 0, 0};
  }
  s.Patterns.PatternCount = 2;
  s.Patterns[0].At(1, 1) = song::PatternCell{0, 0, replay::effect::kPatternBreak, 0, 0};
  s.Patterns[0].At(5, 0) = song::PatternCell{20, 1, 0, 0, 0};
  s.Patterns[0].At(5, 1) = song::PatternCell{0, 0, replay::effect::kPositionJump, 0, 0};
  s.Patterns[1].At(0, 1) = song::PatternCell{0, 0, replay::effect::kPatternBreak, 0, 5};
  s.OrderList[0] = 0;
  s.OrderList[1] = 1;
  s.SongLength = 2;
  const std::string song = WriteSong(s, "turns.fnk");
  for (const auto& [passes, loops] : std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {4, 1}, {5, 2}}) {
    SCOPED_TRACE(passes);
    const VgmRead v = Check(song, passes);
    EXPECT_EQ(v.loopWrite.has_value(), loops > 0);
    EXPECT_EQ(v.loopModifier, loops * 8);
  }
}

// The corpus's MODs, each a test of its own (none when the corpus is not there).
std::vector<fs::path> CorpusModules() {
  const fs::path corpus = fs::path(FENNICK_SHARED_DIR) / "mod-corpus" / "real";
  std::vector<fs::path> mods;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(corpus, ec)) mods.push_back(entry.path());
  std::sort(mods.begin(), mods.end());
  return mods;
}

class VgmCorpusTest : public VgmPassesTest, public ::testing::WithParamInterface<fs::path> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VgmCorpusTest);

TEST_P(VgmCorpusTest, TheModulePlaysAsItsRender) {
  const fs::path& mod = GetParam();
  const std::string song = (dir / "song.fnk").string();
  const std::string instruments = (fs::path(FENNICK_EXAMPLES_DIR) / "template.fnk").string();
  ::testing::internal::CaptureStderr();
  const int imported = commands::RunCommandLine({"import", mod.string(), song, "--instruments", instruments});
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (imported != 0) GTEST_SKIP() << "not imported: " << said;
  for (int passes : {2, 3}) {
    const VgmRead v = Check(song, passes);
    // A later pattern sets another speed, which the first pass starts without: the loop is
    // the second pass, at that speed.
    if (mod.stem() == "DelayBreak") {
      EXPECT_TRUE(v.loopWrite.has_value());
      EXPECT_EQ(v.loopModifier, (passes - 1) * 8);
    }
    // A break into a row of position 0 that the first pass never played: from there the
    // passes begin at that row and at row 0 in turn, so the loop is two passes long and two
    // passes played once cannot hold it.
    if (mod.stem() == "PatLoop-Break") {
      EXPECT_EQ(v.loopWrite.has_value(), passes == 3);
      if (v.loopWrite) {
        EXPECT_EQ(v.loopModifier, 8);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, VgmCorpusTest, ::testing::ValuesIn(CorpusModules()), [](const auto& info) {
  std::string name = info.param.stem().string();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

// Songs of short positions (rows 0..4, a note in channel 1, the end of the pattern in channel 2
// unless its row 0 ends it) whose repeat begins in several ways. Each file, with the loops it asks for, plays the render of
// three passes; the loop is one pass long and begins within the first pass or at the start of
// the second, or there is none where the passes never begin alike.
struct LoopCase {
  const char* name;
  std::vector<uint8_t> order;
  uint8_t restart;
  std::vector<song::PatternCell> ends;  // channel 2, row 0 of each pattern
  int loopPass;                         // the pass the loop begins in; 0: no loop
  int loopRows;                         // rows of a pass after the first
  bool slideOnAndOn = false;            // a slide in channel 3 that carries from pass to pass
};

class VgmLoopTest : public VgmTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(VgmLoopTest, TheLoopIsWhereThePassesBeginAlike) {
  const LoopCase& c = GetParam();
  song::Song s;
  const size_t patterns = *std::max_element(c.order.begin(), c.order.end()) + 1u;
  for (size_t p = 0; p < patterns; ++p) {
    s.Patterns.slots[p] = std::make_unique<song::Pattern>();
    auto& pattern = s.Patterns[static_cast<int>(p)];
    pattern.At(0, 0) = song::PatternCell{static_cast<uint8_t>(1 + 12 * p), static_cast<uint8_t>(1 + p % 2), 0, 0, 0};
    pattern.At(0, 1) = c.ends[p];
    for (int row = 4; row < 64; ++row) pattern.At(row, 1) = song::PatternCell{0, 0, replay::effect::kPatternBreak, 0, 0};
    if (c.slideOnAndOn) pattern.At(1, 2) = song::PatternCell{0, 0, replay::effect::kSlideUp, 0, 1};
  }
  s.Patterns.PatternCount = static_cast<uint16_t>(patterns);
  s.InstrumentNumber(2)[song::Instrument::FeedbackConnection] = 0x01;  // an instrument change at the wrap
  for (size_t i = 0; i < c.order.size(); ++i) s.OrderList[i] = c.order[i];
  s.SongLength = static_cast<uint8_t>(c.order.size());
  s.RestartPosition = c.restart;
  const std::string songPath = WriteSong(s, "loop.fnk");
  const fs::path vgm = dir / "loop.vgm", script = dir / "loop.txt", wav = dir / "loop.wav";
  ASSERT_EQ(Render({songPath, vgm.string(), "--opl-script", script.string(), "--loops", "3"}), 0) << err;
  const std::string said = err;
  ASSERT_EQ(Render({songPath, wav.string(), "--loops", "3"}), 0) << err;
  VgmRead v;
  ASSERT_TRUE(ReadVgm(ReadBytes(vgm), v));
  ExpectTheRender(v, ReadScript(script), static_cast<double>(SoundFrames(wav)));
  if (c.loopPass == 0) {
    EXPECT_FALSE(v.loopWrite.has_value());
    EXPECT_NE(said.find("no loop is marked"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    return;
  }
  EXPECT_EQ(said, "");
  ASSERT_TRUE(v.loopWrite.has_value());
  EXPECT_NEAR(static_cast<double>(v.loopSamples) / (7 * kFrame), c.loopRows, 0.01);
  // The passes before the loop's come once; the loop plays the rest.
  EXPECT_EQ(v.loopModifier, (3 - (c.loopPass - 1)) * 8);

  // Without a pass count the file is the same, and leaves the loops to the player.
  const fs::path plain = dir / "plain.vgm";
  ASSERT_EQ(Render({songPath, plain.string()}), 0) << err;
  EXPECT_EQ(err, "");
  std::vector<uint8_t> a = ReadBytes(vgm), b = ReadBytes(plain);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(b[0x7F], 0);
  a[0x7F] = 0;
  EXPECT_EQ(a, b);
}

using song::PatternCell;
constexpr uint8_t kBreak = replay::effect::kPatternBreak, kJump = replay::effect::kPositionJump;
INSTANTIATE_TEST_SUITE_P(
    Repeats, VgmLoopTest,
    ::testing::Values(
        // A position plays rows 0..4 unless its row 0 ends it. Position 2 plays what position 0
        // does, so the first pass is in the state at position 1 that every later pass begins in.
        LoopCase{"WrapToTheRestartPositionAfterThePatternBeforeIt", {0, 1, 0}, 1, {{}, {}}, 1, 10},
        // The first pass began with a frame already signalled, silenced voices and no effect
        // memory: the second pass begins unlike it.
        LoopCase{"WrapToTheStart", {0, 1}, 0, {{}, {}}, 2, 10},
        LoopCase{"JumpBack", {0, 1, 2}, 0, {{}, {}, PatternCell{0, 0, kJump, 0, 1}}, 2, 6},
        LoopCase{"BreakIntoARowNeverPlayed", {0, 1}, 0, {{}, PatternCell{0, 0, kBreak, 1, 4}}, 2, 2},
        LoopCase{"APitchThatSlidesOnFromPassToPass", {0, 1}, 0, {{}, {}}, 0, 10, true}),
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
  ASSERT_EQ(Render({songPath, plainPath.string(), "--loops", "1"}), 0) << err;  // one pass, no loop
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
