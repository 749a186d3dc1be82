// The examples folder: the committed files are what make-examples writes; every instrument file
// and every song reads as it stands, with nothing to mend; each instrument is heard at a useful
// level without clipping; each song plays to its end with sound on every channel it uses.
// Levels are measured on the chip's samples of a headless render.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "example_files.h"
#include "commands/song_render.h"
#include "song/instrument_file.h"
#include "replay/frame_clock.h"
#include "song/module_file.h"
#include "support/file_bytes.h"

namespace fennick {
namespace {

using testing::ReadBytes;

namespace fs = std::filesystem;

// The folder is named by a macro from the build. Paths are built from it by joining, as the
// directory iterators build theirs, so paths from both sources compare equal in a set.
const fs::path kExamples = FENNICK_EXAMPLES_DIR;
// About 49715.9 samples a second. The tests divide sample counts by it to get seconds, and size
// their windows with it.
constexpr double kChipRate = 3579545.0 / 72.0;


// Lists one folder without its subfolders. The extension carries its dot and must match in case.
// directory_iterator gives no fixed order, so the sort makes each run take the files in the same
// order; a missing folder throws.
std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// An instrument as a file holds it: the 11 bytes and the name as the maker holds it (16
// characters, blank-filled).
struct StoredInstrument {
  song::Instrument bytes;
  std::string name;
};

// Our 27-byte layout, read with nothing to mend: exactly 27 bytes, a length byte of at most 16.
// The file keeps 15 characters; the sixteenth is a blank.
::testing::AssertionResult ReadOurFile(const std::vector<uint8_t>& f, StoredInstrument& out) {
  // The size must be settled first: f[11] and the name bytes f[12] to f[26] are read below without
  // further bounds checks.
  if (f.size() != 27) return ::testing::AssertionFailure() << f.size() << " bytes, not 27";
  if (f[11] > 16) return ::testing::AssertionFailure() << "length byte " << int{f[11]};
  std::copy_n(f.begin(), 11, out.bytes.bytes.begin());
  out.name.assign(16, ' ');
  // Bytes 12 to 26 are the fifteen the file has for the name. A length byte of 16 is allowed
  // above, so without the limit of 15 this would read f[27], one past the end.
  for (size_t i = 0; i < std::min<size_t>(f[11], 15); ++i) out.name[i] = static_cast<char>(f[12 + i]);
  return ::testing::AssertionSuccess();
}

// The interchange layout, read with nothing to mend: the signature, all 52 bytes, a name of at
// most 16 characters ending in a zero, zeros after it and in the reserved bytes.
::testing::AssertionResult ReadSbiFile(const std::vector<uint8_t>& f, StoredInstrument& out) {
  if (f.size() != 52) return ::testing::AssertionFailure() << f.size() << " bytes, not 52";
  if (f[0] != 'S' || f[1] != 'B' || f[2] != 'I' || f[3] != 0x1A) return ::testing::AssertionFailure() << "no signature";
  // The name field is f[4] to f[35], 32 bytes. Without a zero in it, find returns the field's end,
  // the length comes out as 32 and the next check refuses the file.
  const auto nameEnd = std::find(f.begin() + 4, f.begin() + 36, 0);
  const auto length = static_cast<size_t>(nameEnd - (f.begin() + 4));
  if (length > 16) return ::testing::AssertionFailure() << "a name of " << length << " characters";
  if (std::any_of(nameEnd, f.begin() + 36, [](uint8_t b) { return b != 0; })) {
    return ::testing::AssertionFailure() << "bytes after the name's end";
  }
  if (std::any_of(f.begin() + 47, f.end(), [](uint8_t b) { return b != 0; })) {
    return ::testing::AssertionFailure() << "reserved bytes not zero";
  }
  // Register order of the file and the instrument byte of each register.
  using B = song::Instrument;
  constexpr int kByteOfRegister[11] = {B::ModCharacteristic, B::CarCharacteristic, B::ModScaleLevel,
                                       B::CarScaleLevel,     B::ModAttackDecay,    B::CarAttackDecay,
                                       B::ModSustainRelease, B::CarSustainRelease, B::ModWaveSelect,
                                       B::CarWaveSelect,     B::FeedbackConnection};
  // The table turns file order into instrument order: f[36] goes to ModCharacteristic, f[38] to
  // ModScaleLevel, f[46] to FeedbackConnection.
  for (size_t i = 0; i < 11; ++i) out.bytes[kByteOfRegister[i]] = f[36 + i];
  out.name.assign(f.begin() + 4, nameEnd);
  out.name.resize(16, ' ');
  return ::testing::AssertionSuccess();
}

// Keyed by file name without extension. A file that ReadOurFile refuses is left out here; the test
// that compares both layouts is the one that reports it.
std::map<std::string, StoredInstrument> InstrumentSet() {
  std::map<std::string, StoredInstrument> set;
  for (const fs::path& p : FilesIn(kExamples / "instruments", ".ins")) {
    StoredInstrument i;
    if (ReadOurFile(ReadBytes(p), i)) set[p.stem().string()] = i;
  }
  return set;
}

std::vector<fs::path> ExampleSongFiles() { return FilesIn(kExamples / "songs", ".fnk"); }

TEST(Examples, TheCommittedFilesAreExactlyWhatTheGeneratorMakes) {
  std::set<fs::path> made;
  for (const auto& file : examples::ExampleFiles()) {
    // The paths are kept for the second pass: the first loop finds missing or changed files, the
    // second finds files in the folder that the generator does not make.
    made.insert(kExamples / file.path);
    EXPECT_EQ(ReadBytes(kExamples / file.path), file.bytes) << file.path << " is stale: run make-examples examples";
  }
  for (const auto& entry : fs::recursive_directory_iterator(kExamples)) {
    if (entry.is_regular_file()) {
      EXPECT_TRUE(made.count(entry.path())) << entry.path() << " is not made by make-examples";
    }
  }
}

TEST(Examples, EveryInstrumentComesAsBothFilesOfTheSameSoundWithItsOwnName) {
  const auto ins = FilesIn(kExamples / "instruments", ".ins");
  EXPECT_GE(ins.size(), 24u);
  std::set<std::string> names;
  for (const fs::path& p : ins) {
    SCOPED_TRACE(p.filename().string());
    StoredInstrument ours, sbi;
    ASSERT_TRUE(ReadOurFile(ReadBytes(p), ours));
    ASSERT_TRUE(ReadSbiFile(ReadBytes(fs::path(p).replace_extension(".sbi")), sbi));
    EXPECT_EQ(sbi.bytes, ours.bytes);
    EXPECT_EQ(sbi.name, ours.name);
    // The tracker's own reader takes both as they are.
    for (const fs::path& file : {p, fs::path(p).replace_extension(".sbi")}) {
      const song::InstrumentReadResult read = song::ReadInstrumentFile(ReadBytes(file));
      ASSERT_TRUE(read.Ok()) << file << ": " << read.reason;
      EXPECT_TRUE(read.contents.warnings.empty()) << file;
      EXPECT_EQ(read.contents.instrument, ours.bytes) << file;
      EXPECT_EQ(std::string(read.contents.name.Text()), ours.name.substr(0, read.contents.name.Text().size())) << file;
    }
    EXPECT_NE(ours.name, std::string(16, ' '));
    EXPECT_EQ(ours.name[15], ' ') << "a sixteenth character would be lost in our file";
    EXPECT_TRUE(names.insert(ours.name).second) << "two instruments named " << ours.name;
    EXPECT_LE(p.stem().string().size(), 16u);
  }
  // The loop has found an .sbi beside every .ins, so equal counts leave no .sbi without its .ins.
  EXPECT_EQ(FilesIn(kExamples / "instruments", ".sbi").size(), ins.size());
}

// Every song file: version 1, read without a single mend, and written back to the same bytes by
// the song library's writer.
TEST(Examples, TheTemplateAndTheSongsLoadAsTheyAreAndSaveToTheSameBytes) {
  std::vector<fs::path> modules = ExampleSongFiles();
  modules.push_back(kExamples / "template.fnk");
  // Three songs and the template. A new song changes this number, and its name must also go into
  // the list of ExampleSongTest, or that test does not play it.
  ASSERT_EQ(modules.size(), 4u);
  for (const fs::path& p : modules) {
    SCOPED_TRACE(p.filename().string());
    const auto bytes = ReadBytes(p);
    song::ModuleReadResult read = song::ReadModule(bytes);
    ASSERT_TRUE(read.Ok()) << read.reason;
    EXPECT_EQ(read.contents.layout, song::ModuleLayout::Version1);
    EXPECT_TRUE(read.contents.warnings.empty()) << read.contents.warnings.front();
    EXPECT_EQ(song::UsableFrameRate(read.contents.frameRate), read.contents.frameRate);
    song::Song s;
    // The contents are moved into the song, so the checks on layout, warnings and frame rate have
    // to come before this.
    song::ApplyModule(std::move(read.contents), s);
    EXPECT_EQ(song::WriteModule(s), bytes);
  }
}

TEST(Examples, TheTemplateHoldsTheSetInAllSlotsAndNothingElse) {
  song::ModuleReadResult read = song::ReadModule(ReadBytes(kExamples / "template.fnk"));
  ASSERT_TRUE(read.Ok()) << read.reason;
  song::Song s;
  song::ApplyModule(std::move(read.contents), s);
  const auto set = InstrumentSet();
  for (int n = 1; n <= song::kInstrumentCount; ++n) {
    const auto match = std::find_if(set.begin(), set.end(),
                                    [&](const auto& entry) { return entry.second.bytes == s.InstrumentNumber(n); });
    ASSERT_NE(match, set.end()) << "slot " << n << " is not from the set";
    // The file's name block holds the names of slots 1..29 whole.
    if (n <= 29) {
      EXPECT_EQ(s.NameNumber(n).Text(), match->second.name) << "slot " << n;
    }
  }
  ASSERT_EQ(s.PatternCount(), 1);
  EXPECT_EQ(s.Patterns[0], song::Pattern{});
  EXPECT_EQ(s.SongLength, 1);
}

// Keeps the whole render in memory by appending each block of samples. Register writes are
// accepted and dropped, since these tests judge the sound alone.
class CollectingSink : public commands::RenderSink {
 public:
  bool Begin(std::string&) override { return true; }
  bool RegisterWrite(uint64_t, uint8_t, uint8_t, std::string&) override { return true; }
  bool Samples(const int16_t* s, size_t count, std::string&) override {
    samples.insert(samples.end(), s, s + count);
    return true;
  }
  std::vector<int16_t> samples;
};

struct Rendered {
  commands::RenderResult result;
  std::vector<int16_t> samples;
  int positionsPlayed = 0;
};

// Renders a song file through RenderSong. Without a number of seconds the song itself sets the
// length. The tests number the channels to mute from 0, like the columns of a pattern.
Rendered Render(const std::string& path, std::optional<double> seconds, std::vector<int> mute = {}) {
  commands::RenderOptions options;
  options.songPath = path;
  options.seconds = seconds;
  options.mute = std::move(mute);
  CollectingSink sink;
  Rendered r;
  r.result = commands::RenderSong(options, sink, [&r](const commands::RenderProgress& p) { r.positionsPlayed = p.positionsPlayed; });
  r.samples = std::move(sink.samples);
  return r;
}

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  // The magnitude is taken as an int, so -32768 gives 32768, which 16 bits cannot hold. An empty
  // render gives 0.
  for (int16_t v : s) peak = std::max(peak, std::abs(int{v}));
  return peak;
}

// Full scale is 32768. Silence counts as a peak of 1, about -90.3 dB, since the logarithm of 0 is
// minus infinity. The -30 dB asked of the instruments is a peak of about 1036.
double Dbfs(int peak) { return 20 * std::log10(std::max(peak, 1) / 32768.0); }

// Time in seconds spent above -40 dBFS RMS, in 10 ms windows.
double SecondsHeard(const std::vector<int16_t>& s) {
  const size_t window = static_cast<size_t>(kChipRate / 100);
  // The threshold is a mean square, not an RMS, which saves a root per window: -40 dB is 10^-4 in
  // power, times 32768 squared, about 107374, the square of 327.68.
  const double threshold = std::pow(10.0, -40.0 / 10) * 32768.0 * 32768.0;
  size_t heard = 0;
  // A window is 497 samples. What is left at the end and does not fill a window is not counted,
  // and input shorter than one window gives 0.
  for (size_t at = 0; at + window <= s.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += static_cast<double>(s[i]) * s[i];
    if (sum / static_cast<double>(window) > threshold) ++heard;
  }
  return static_cast<double>(heard) / 100;
}

struct TempDir {
  // The process id keeps test processes that run at the same time out of each other's folder; the
  // destructor removes it with its files, also when an ASSERT leaves the test early.
  fs::path path = fs::path(::testing::TempDir()) / ("fennick_examples_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

TEST(Examples, EveryInstrumentPlayedAsC2ForOneSecondIsLoudEnoughAndNeverClips) {
  TempDir dir;
  const auto set = InstrumentSet();
  ASSERT_FALSE(set.empty());
  for (const auto& [file, instrument] : set) {
    SCOPED_TRACE(file);
    song::Song s;
    s.Instruments.fill(song::DefaultInstrument);
    // Instruments[0] is instrument number 1, which the cell below names; the other slots keep the
    // default.
    s.Instruments[0] = instrument.bytes;
    s.Patterns.slots[0] = std::make_unique<song::Pattern>();
    s.Patterns.PatternCount = 1;
    s.Patterns[0].At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};  // C-2, channel 1
    const fs::path path = dir.path / (file + ".fnk");
    const auto bytes = song::WriteModule(s);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Render opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const Rendered r = Render(path.string(), 1.0);
    ASSERT_TRUE(r.result.ok) << r.result.error;
    ASSERT_GE(r.samples.size(), static_cast<size_t>(kChipRate));
    const int peak = Peak(r.samples);
    EXPECT_GE(Dbfs(peak), -30.0) << "peak " << peak;
    EXPECT_LT(peak, 32767) << "clipped";
  }
}

class ExampleSongTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleSongTest, PlaysToItsEndWithSoundOnEveryChannelItUses) {
  const fs::path path = kExamples / "songs" / GetParam();
  song::ModuleReadResult read = song::ReadModule(ReadBytes(path));
  ASSERT_TRUE(read.Ok()) << read.reason;
  song::Song s;
  song::ApplyModule(std::move(read.contents), s);
  // What the played positions use.
  std::set<int> channels, instruments, effects;
  for (int pos = 0; pos < s.SongLength; ++pos) {
    const song::Pattern& p = s.Patterns[s.OrderList[static_cast<size_t>(pos)]];
    for (int row = 0; row < song::kRows; ++row) {
      for (int c = 0; c < song::kChannels; ++c) {
        const song::PatternCell& cell = p.At(row, c);
        if (cell.note) channels.insert(c);
        if (cell.instrument) instruments.insert(cell.instrument);
        // Effect 0 counts only with a parameter that is not zero: 0 with 3 and 7 adds effect 0,
        // while 0 with 0 and 0 is a cell without an effect.
        if (!cell.Empty() && (cell.effect || cell.paramHigh || cell.paramLow)) effects.insert(cell.effect);
      }
    }
  }
  EXPECT_GE(instruments.size(), 6u);
  EXPECT_GE(effects.size(), 4u);

  const Rendered whole = Render(path.string(), std::nullopt);
  ASSERT_TRUE(whole.result.ok) << whole.result.error;
  EXPECT_EQ(whole.positionsPlayed, s.SongLength) << "the song stopped early";
  const double seconds = static_cast<double>(whole.samples.size()) / kChipRate;
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 90.0);
  EXPECT_LT(Peak(whole.samples), 32767) << "clipped";
  // No stretch of silence anywhere, the end included: every five seconds hold sound.
  const auto stretch = static_cast<std::ptrdiff_t>(5 * kChipRate);
  // A stretch is 248579 samples, or 500 windows of SecondsHeard, of which 100 must be heard. The
  // distance to the end is compared before each step, so the iterator never passes the end.
  for (auto at = whole.samples.begin(); whole.samples.end() - at >= stretch; at += stretch) {
    EXPECT_GE(SecondsHeard({at, at + stretch}), 1.0) << "silence from " << (at - whole.samples.begin()) / kChipRate << " s";
  }

  for (int channel : channels) {
    std::vector<int> others;
    for (int c = 0; c < song::kChannels; ++c) {
      if (c != channel) others.push_back(c);
    }
    // Muting every other channel leaves this one alone in the render, so the second of sound asked
    // below has to come from it.
    const Rendered solo = Render(path.string(), std::nullopt, others);
    ASSERT_TRUE(solo.result.ok) << solo.result.error;
    EXPECT_GE(SecondsHeard(solo.samples), 1.0) << "channel " << channel + 1 << " is hardly heard";
  }
}

// The generated name becomes part of the test's name, where a dot is not allowed, so the extension
// is dropped: night_drive.fnk runs as night_drive.
INSTANTIATE_TEST_SUITE_P(Songs, ExampleSongTest,
                         ::testing::Values("night_drive.fnk", "blue_hour.fnk", "harvest_waltz.fnk"),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

}  // namespace
}  // namespace fennick
