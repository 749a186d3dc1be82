// The module file: version 1 written byte for byte and read back, versions 0 and the headerless
// layout read, refusals that leave the song as it was, and the mending a load does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "editor/pattern_store.h"
#include "replay/replay_fixture.h"
#include "shell/module_load.h"
#include "song/module_file.h"
#include "song_samples.h"

namespace fennick {
namespace {

using song::ModuleLayout;
using song::FormatStatus;
using Bytes = std::vector<uint8_t>;

using song_samples::FillSong;

// Checks the module reader and writer byte by byte, then the shell's load by name into a running
// tracker. FillSong makes songs whose bytes follow from a seed, so a target filled with another
// seed shows which fields a load replaced and which it kept. The image comes from WriteModule, or
// is built by hand for the older layouts; ReadModule turns it into a status, a reason and
// contents, and ApplyModule puts the contents into a song. The contents are moved into
// ApplyModule, so checks on them have to come before that call.
void Le16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Takes the song by value and returns it after the load, so the caller gets the mix of file fields
// and kept fields. A refused file is reported by EXPECT, which does not stop the helper: it still
// applies the contents.
song::Song Load(const Bytes& file, song::Song before) {
  song::ModuleReadResult r = song::ReadModule(file);
  EXPECT_TRUE(r.Ok()) << r.reason;
  song::ApplyModule(std::move(r.contents), before);
  return before;
}

// Names 30 and 31 as the header keeps them whole: name 30 blank after its first two characters,
// name 31 blank.
void FitNamesToTheHeader(song::Song& s) {
  // The header gives the names 496 bytes, and a name takes 17: one for the length and 16 for
  // characters. 29 * 17 = 493 leaves three bytes for name 30, its length and two characters, so
  // the blanks start at index 2.
  std::fill(s.NameNumber(30).characters.begin() + 2, s.NameNumber(30).characters.end(), ' ');
  s.NameNumber(31) = song::InstrumentName{};
}

TEST(ModuleFile, Version1IsTheSongsImageAndPatternCount3Gives9743Bytes) {
  song::Song s;
  FillSong(s, 3, 5);
  // Without this the seeded names 30 and 31 would make WriteModule add a names block, and the file
  // would be 38 bytes longer than the size checked below.
  FitNamesToTheHeader(s);
  const Bytes file = song::WriteModule(s);
  // 1103 header bytes and 3 * 2880 pattern bytes make 9743.
  ASSERT_EQ(file.size(), 9743u);
  EXPECT_EQ(std::memcmp(file.data(), "FnKt\x01", 5), 0);
  // The offsets add up field by field: 5 for signature and version, 31 * 11 = 341 instrument bytes
  // up to 346, 496 name bytes up to 842, 255 order bytes up to 1097. Order position 255 has no
  // place in the file.
  EXPECT_EQ(std::memcmp(file.data() + 5, s.Instruments.data(), 341), 0);
  EXPECT_EQ(std::memcmp(file.data() + 346, s.InstrumentNames.data(), 496), 0);
  EXPECT_EQ(std::memcmp(file.data() + 842, s.OrderList.data(), 255), 0);
  // The pattern count and the frame rate are stored low byte first, so count 3 is the bytes 3 and
  // 0.
  EXPECT_EQ(file[1097], 3);
  EXPECT_EQ(file[1098], 0);
  EXPECT_EQ(file[1099], s.SongLength);
  EXPECT_EQ(file[1100], 1);
  EXPECT_EQ(file[1101], s.FrameRate & 0xFF);
  EXPECT_EQ(file[1102], s.FrameRate >> 8);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(std::memcmp(file.data() + 1103 + 2880 * p, s.Patterns[p].Bytes(), 2880), 0);
}

TEST(ModuleFile, Version1RoundTripRestoresWhatItHoldsAndKeepsTheRest) {
  song::Song saved;
  FillSong(saved, 4, 3);
  song::Song memory;
  FillSong(memory, 2, 11);
  // The lambda fills a second song with the same arguments as memory. The fill is deterministic,
  // so the two are equal, and memory stays untouched for the comparison of position 255.
  const song::Song loaded = Load(song::WriteModule(saved), [&] {
    song::Song copy;
    FillSong(copy, 2, 11);
    return copy;
  }());
  EXPECT_EQ(loaded.Instruments, saved.Instruments);
  // Names 1..29 from the header, 30 and 31 from the names block.
  EXPECT_EQ(loaded.InstrumentNames, saved.InstrumentNames);
  EXPECT_EQ(loaded.OrderList[254], saved.OrderList[254]);
  // Position 255 must come from the song in memory. The seeds make the two differ: memory has (11
  // + 255) % 2 = 0 there and saved has (3 + 255) % 4 = 2.
  EXPECT_EQ(loaded.OrderList[255], memory.OrderList[255]);
  EXPECT_EQ(loaded.PatternCount(), 4);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(loaded.Patterns[p], saved.Patterns[p]);
  EXPECT_EQ(loaded.SongLength, saved.SongLength);
  EXPECT_EQ(loaded.RestartPosition, saved.RestartPosition);
  EXPECT_EQ(loaded.FrameRate, saved.FrameRate);
  // The size also covers the names block: both songs give 1103 + 4 * 2880 + 38 = 12661 bytes.
  EXPECT_EQ(song::WriteModule(loaded).size(), song::WriteModule(saved).size());
}

TEST(ModuleFile, NamesTheHeaderCannotHoldTravelInANamesBlockAfterTheLastPattern) {
  // Copies the characters without a closing zero and leaves the length field at its default. The
  // text must fit the 16 characters of a name, as nothing here checks it.
  const auto named = [](const char* text) {
    song::InstrumentName n;
    std::memcpy(n.characters.data(), text, std::strlen(text));
    return n;
  };
  struct Case {
    const char* what;
    song::InstrumentName name30, name31;
    bool block;
  };
  // The block depends on characters that would be lost, not on the length field: name 31 with
  // length 3 but only blanks needs none, and two characters of name 30 still fit the header.
  const Case cases[] = {
      {"both blank", {}, {}, false},
      {"name 30 of two characters", named("Cr"), {}, false},
      {"name 31 of three blanks", {}, [] { song::InstrumentName n; n.length = 3; return n; }(), false},
      {"name 30 longer", named("Crash Cymbal"), {}, true},
      {"name 31 set", {}, named("Rim Shot"), true},
      {"both set", named("Crash Cymbal"), named("Rim Shot"), true},
  };
  for (const Case& c : cases) {
    song::Song s;
    FillSong(s, 2, 9);
    s.NameNumber(30) = c.name30;
    s.NameNumber(31) = c.name31;
    const Bytes file = song::WriteModule(s);
    const size_t plain = 1103 + 2 * 2880;
    ASSERT_EQ(file.size(), plain + (c.block ? 38 : 0)) << c.what;
    if (c.block) {
      // The block is a four-byte tag and two whole 17-byte names, so name 30 starts at 4, name 31
      // at 21, and the end is at 38.
      EXPECT_EQ(std::memcmp(file.data() + plain, "FnKn", 4), 0) << c.what;
      EXPECT_EQ(std::memcmp(file.data() + plain + 4, &s.NameNumber(30), 17), 0) << c.what;
      EXPECT_EQ(std::memcmp(file.data() + plain + 21, &s.NameNumber(31), 17), 0) << c.what;
    }
    song::ModuleReadResult r = song::ReadModule(file);
    ASSERT_TRUE(r.Ok()) << c.what << ": " << r.reason;
    // The message is evaluated only when the check fails, that is when there is a warning, so
    // warnings[0] exists whenever it is read.
    EXPECT_TRUE(r.contents.warnings.empty()) << c.what << ": " << r.contents.warnings[0];
    // With a block, loaded over other names, so that a name the block does not bring would show;
    // without one, into the fresh song a start gives.
    song::Song loaded = song::EmptySong();
    if (c.block) FillSong(loaded, 1, 20);
    song::ApplyModule(std::move(r.contents), loaded);
    EXPECT_EQ(loaded.NameNumber(30).Text(), s.NameNumber(30).Text()) << c.what;
    if (c.block) {
      EXPECT_EQ(loaded.NameNumber(31), s.NameNumber(31)) << c.what;
    }
  }
}

TEST(ModuleFile, ACutOrUnknownBlockAfterTheLastPatternIsIgnoredAndSaid) {
  song::Song s;
  // FillSong writes pattern bytes of 0 to 15, which raise no warning about cells. The single
  // warning expected below is therefore the one about the tail.
  FillSong(s, 1, 4);
  const Bytes whole = song::WriteModule(s);
  ASSERT_EQ(whole.size(), 1103u + 2880u + 38u);
  struct Case {
    const char* what;
    Bytes file;
    const char* said;
    bool namesRead;
  };
  // Dropping the last 38 bytes removes exactly the names block, so the six bytes put in its place
  // follow directly after the last pattern.
  Bytes unknown(whole.begin(), whole.end() - 38);
  unknown.insert(unknown.end(), {'J', 'U', 'N', 'K', 1, 2});
  Bytes longer = whole;
  longer.push_back(0);
  const Case cases[] = {
      {"cut in the names", Bytes(whole.begin(), whole.end() - 1), "names block is cut short (37 of 38 bytes)", false},
      {"cut in the tag", Bytes(whole.begin(), whole.end() - 36), "names block is cut short (2 of 38 bytes)", false},
      {"another block", unknown, "the 6 bytes after the last pattern are no names block", false},
      {"a byte after the names", longer, "the 1 byte after the names block", true},
  };
  for (const Case& c : cases) {
    song::ModuleReadResult r = song::ReadModule(c.file);
    ASSERT_TRUE(r.Ok()) << c.what << ": " << r.reason;
    ASSERT_EQ(r.contents.warnings.size(), 1u) << c.what;
    EXPECT_NE(r.contents.warnings[0].find(c.said), std::string::npos) << c.what << ": " << r.contents.warnings[0];
    song::Song loaded;
    song::ApplyModule(std::move(r.contents), loaded);
    // The target starts with default names, so a names block that was ignored leaves name 31
    // different from the seeded one. Only the case with a surplus byte after a whole block may
    // find them equal.
    EXPECT_EQ(loaded.NameNumber(31) == s.NameNumber(31), c.namesRead) << c.what;
    EXPECT_EQ(loaded.Patterns[0], s.Patterns[0]) << c.what;
  }
}

// Builds the version 0 image by hand: 5 bytes of signature and version, 15 * 11 = 165 of
// instruments, 256 of names, 255 of order list and 6 for count, lengths and rate make 687 bytes
// before the patterns.
Bytes Version0(const song::Song& s) {
  Bytes out{'F', 'n', 'K', 't', 0};
  for (int i = 0; i < 15; ++i) out.insert(out.end(), s.Instruments[static_cast<size_t>(i)].bytes.begin(), s.Instruments[static_cast<size_t>(i)].bytes.end());
  const auto* names = reinterpret_cast<const uint8_t*>(s.InstrumentNames.data());
  // Fifteen names take 15 * 17 = 255 bytes, so the 256th byte is the length of name 16, without
  // its characters.
  out.insert(out.end(), names, names + 256);
  out.insert(out.end(), s.OrderList.begin(), s.OrderList.begin() + 255);
  Le16(out, s.PatternCount());
  out.push_back(s.SongLength);
  out.push_back(s.RestartPosition);
  Le16(out, s.FrameRate);
  for (int p = 0; p < s.PatternCount(); ++p) out.insert(out.end(), s.Patterns[p].Bytes(), s.Patterns[p].Bytes() + 2880);
  return out;
}

TEST(ModuleFile, Version0HoldsFifteenInstrumentsAndLeavesTheOthers) {
  song::Song file;
  FillSong(file, 2, 7);
  const Bytes bytes = Version0(file);
  ASSERT_EQ(bytes.size(), 687u + 2 * 2880u);
  // This song and loaded get the same fill. This one is never loaded into, so it shows what
  // instruments 16 to 31 held before.
  song::Song before;
  FillSong(before, 1, 20);
  song::ModuleReadResult r = song::ReadModule(bytes);
  ASSERT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.layout, ModuleLayout::Version0);
  song::Song loaded;
  FillSong(loaded, 1, 20);
  song::ApplyModule(std::move(r.contents), loaded);
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(loaded.InstrumentNumber(n), file.InstrumentNumber(n)) << n;
  for (int n = 16; n <= 31; ++n) EXPECT_EQ(loaded.InstrumentNumber(n), before.InstrumentNumber(n)) << n;
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(loaded.NameNumber(n), file.NameNumber(n)) << n;
  // Name 16 ends up mixed: its length comes from the file, (7 + 15) % 17 = 5, where the old song
  // had (20 + 15) % 17 = 1, while its characters stay the old ones.
  EXPECT_EQ(loaded.NameNumber(16).length, file.NameNumber(16).length);
  EXPECT_EQ(loaded.NameNumber(16).characters, before.NameNumber(16).characters);
  EXPECT_EQ(loaded.FrameRate, file.FrameRate);
  EXPECT_EQ(loaded.Patterns[1], file.Patterns[1]);
}

TEST(ModuleFile, TheHeaderlessLayoutKeepsTheLastNameBlockAndTheFrameRate) {
  song::Song file;
  FillSong(file, 2, 9);
  Bytes bytes;
  // Sixteen groups of 11 instrument bytes and 256 name bytes make 4272. With 255 order bytes, two
  // for the count and one each for song length and restart position, the patterns start at 4531.
  for (int i = 0; i < 16; ++i) {
    bytes.insert(bytes.end(), file.Instruments[static_cast<size_t>(i)].bytes.begin(), file.Instruments[static_cast<size_t>(i)].bytes.end());
    // Each group's name block differs; only the last one stands.
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(i == 15 ? b : 0xEE));
  }
  bytes.insert(bytes.end(), file.OrderList.begin(), file.OrderList.begin() + 255);
  Le16(bytes, 2);
  bytes.push_back(file.SongLength);
  bytes.push_back(file.RestartPosition);
  for (int p = 0; p < 2; ++p) bytes.insert(bytes.end(), file.Patterns[p].Bytes(), file.Patterns[p].Bytes() + 2880);
  ASSERT_EQ(bytes.size(), 4531u + 2 * 2880u);

  song::Song loaded;
  FillSong(loaded, 1, 30);
  // Rate and instrument 17 are copied before the load, because the layout carries neither and both
  // must survive it. The seeds keep the rates apart: 90 in memory against 69 in the song behind
  // the file.
  const uint16_t rate = loaded.FrameRate;
  const song::Instrument seventeenth = loaded.InstrumentNumber(17);
  song::ModuleReadResult r = song::ReadModule(bytes);
  ASSERT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.layout, ModuleLayout::Headerless);
  EXPECT_FALSE(r.contents.hasFrameRate);
  song::ApplyModule(std::move(r.contents), loaded);
  EXPECT_EQ(loaded.FrameRate, rate);
  EXPECT_EQ(loaded.InstrumentNumber(16), file.InstrumentNumber(16));
  EXPECT_EQ(loaded.InstrumentNumber(17), seventeenth);
  const auto* names = reinterpret_cast<const uint8_t*>(loaded.InstrumentNames.data());
  for (int b = 0; b < 256; ++b) ASSERT_EQ(names[b], b);
  EXPECT_EQ(loaded.OrderList[0], file.OrderList[0]);
  EXPECT_EQ(loaded.Patterns[1], file.Patterns[1]);
}

struct RefusalCase {
  const char* name;
  // A function rather than finished bytes, so that an image is built when its test runs.
  std::function<Bytes()> make;
  FormatStatus status;
  const char* reasonHas;
};

// Seed 1 gives letters in names 30 and 31, so the image ends with a names block and has 1103 + 2 *
// 2880 + 38 = 6901 bytes.
Bytes ValidVersion1() {
  song::Song s;
  FillSong(s, 2, 1);
  return song::WriteModule(s);
}

// n must not exceed 6901, since resize would pad a longer image with zeros instead of cutting it.
Bytes Cut(size_t n) {
  Bytes b = ValidVersion1();
  b.resize(n);
  return b;
}

// Changes only the two count bytes, not the file's length. For 257 both bytes become 1, so a
// reader that took the low byte alone would see one pattern and accept the file.
Bytes WithPatternCount(uint16_t count) {
  Bytes b = ValidVersion1();
  b[1097] = static_cast<uint8_t>(count & 0xFF);
  b[1098] = static_cast<uint8_t>(count >> 8);
  return b;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, IsRefusedWithAReason) {
  const RefusalCase& c = GetParam();
  const song::ModuleReadResult r = song::ReadModule(c.make());
  EXPECT_EQ(r.status, c.status);
  EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << r.reason;
}

// Damaged is expected once the signature matches, except for an unknown version, which counts as
// NotThisFormat. The cuts sit on edges: 1102 is one byte short of the header, and 6862 one short
// of the second pattern. The last lambda names the tests, so case names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"Empty", [] { return Bytes{}; }, FormatStatus::NotThisFormat, "not a song file"},
        RefusalCase{"OnlyTheSignature", [] { return Cut(4); }, FormatStatus::Damaged, "version byte"},
        RefusalCase{"CutInTheInstruments", [] { return Cut(100); }, FormatStatus::Damaged, "header needs 1103"},
        RefusalCase{"CutBeforeTheFrameRate", [] { return Cut(1102); }, FormatStatus::Damaged, "header"},
        RefusalCase{"CutInTheLastPattern", [] { return Cut(1103 + 2880 * 2 - 1); }, FormatStatus::Damaged,
                    "2 patterns need 6863 bytes"},
        RefusalCase{"Version2",
                    [] {
                      Bytes b = ValidVersion1();
                      b[4] = 2;
                      return b;
                    },
                    FormatStatus::NotThisFormat, "version 2"},
        RefusalCase{"NoPatterns", [] { return WithPatternCount(0); }, FormatStatus::Damaged, "pattern count 0"},
        RefusalCase{"TooManyPatterns", [] { return WithPatternCount(257); }, FormatStatus::Damaged, "pattern count 257"},
        RefusalCase{"ShortTextFile", [] { return Bytes{'h', 'e', 'l', 'l', 'o'}; }, FormatStatus::NotThisFormat,
                    "no \"FnKt\" signature"}),
    [](const auto& info) { return std::string(info.param.name); });

// 256 is the largest count accepted, and its low byte is 0, so this fails if the reader looks at
// one byte only and takes the count for zero.
TEST(ModuleFile, A256PatternFileIsRead) {
  song::Song s;
  FillSong(s, 256, 2);
  song::ModuleReadResult r = song::ReadModule(song::WriteModule(s));
  ASSERT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.patterns.size(), 256u);
}

TEST(ModuleFile, BadFilesInTheTestCorpusAreAllRefused) {
  const std::filesystem::path dir = std::filesystem::path(FENNICK_TEST_DATA_DIR) / "bad_modules";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const song::ModuleReadResult r = song::ReadModule(bytes);
    EXPECT_FALSE(r.Ok()) << entry.path();
    EXPECT_FALSE(r.reason.empty()) << entry.path();
    ++files;
  }
  // An empty folder would pass the loop without checking a single file.
  EXPECT_GT(files, 0);
}

TEST(ModuleFile, MendingRaisesSongLength0AndAddsPatternsForPlayedOrderEntries) {
  song::Song s;
  FillSong(s, 2, 0);
  s.OrderList.fill(0);
  s.OrderList[0] = 1;
  s.OrderList[1] = 5;    // played, beyond the two patterns
  s.OrderList[9] = 200;  // not played: left alone
  s.SongLength = 0;
  Bytes bytes = song::WriteModule(s);
  song::ModuleReadResult r = song::ReadModule(bytes);
  ASSERT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.songLength, 1);
  // SongLength 1 plays position 0 only; make position 1 played to see the pattern mending.
  bytes[1099] = 2;
  r = song::ReadModule(bytes);
  ASSERT_TRUE(r.Ok());
  song::Song loaded;
  song::ApplyModule(std::move(r.contents), loaded);
  // The entry 5 at position 1 needs patterns 0 to 5, hence six. The entry 200 lies beyond song
  // length 2 and adds none.
  EXPECT_EQ(loaded.PatternCount(), 6);
  EXPECT_EQ(loaded.Patterns[5], song::Pattern{});
  EXPECT_EQ(loaded.Patterns[1], s.Patterns[1]);
  EXPECT_EQ(loaded.OrderList[9], 200);

  bytes[1099] = 0;
  r = song::ReadModule(bytes);
  // Length 0 is raised to 1, so only position 0 is played. Its entry 1 exists among the two
  // patterns, and no second warning about added patterns appears.
  ASSERT_EQ(r.contents.warnings.size(), 1u);
  EXPECT_NE(r.contents.warnings[0].find("song length 0"), std::string::npos);
}

TEST(ModuleFile, OutOfRangeCellsAreKeptAndCounted) {
  song::Song s;
  FillSong(s, 1, 0);
  s.Patterns[0] = song::Pattern{};
  // Several values of this cell are out of range, yet it counts once: the warning counts cells,
  // not values.
  s.Patterns[0].At(3, 4) = song::PatternCell{99, 40, 17, 16, 0};
  s.Patterns[0].At(4, 4) = song::PatternCell{37, 0, 0, 0, 0};
  s.OrderList.fill(0);
  song::ModuleReadResult r = song::ReadModule(song::WriteModule(s));
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.contents.warnings.size(), 1u);
  EXPECT_NE(r.contents.warnings[0].find("2 cells"), std::string::npos) << r.contents.warnings[0];
  song::Song loaded;
  song::ApplyModule(std::move(r.contents), loaded);
  EXPECT_EQ(loaded.Patterns[0].At(3, 4), (song::PatternCell{99, 40, 17, 16, 0}));
  // The stored bytes stay as loaded; the Safe functions give 0 in place of note 99 and instrument
  // 40 when the cell is used.
  EXPECT_EQ(song::SafeNote(loaded.Patterns[0].At(3, 4)), 0);
  EXPECT_EQ(song::SafeInstrument(loaded.Patterns[0].At(3, 4)), 0);
  // Digits cover 0 to 9 and letters go on from 10, so 17 is the eighth letter, H.
  EXPECT_EQ(song::CellGlyph(17), 'H');
  EXPECT_EQ(song::CellGlyph(32), '?');
}

// Loading by name into a running tracker.
struct LoadModuleFileTest : ::testing::Test {
  testing::ReplayFixture f;
  std::filesystem::path dir;
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir = std::filesystem::path(::testing::TempDir()) / ("fennick_load_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const auto path = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
};

TEST_F(LoadModuleFileTest, ASuccessfulLoadShowsPattern0FromRow0AndProgramsTheTimer) {
  song::Song s;
  FillSong(s, 3, 4);
  s.FrameRate = 100;
  const std::string path = Write("song.fnk", song::WriteModule(s));
  f.t.editor.CurrentPattern = 0;
  // Moved off row 0 so that the reset by the load can be seen.
  f.t.editor.CursorRow = 20;
  shell::LoadFailure failure;
  ASSERT_TRUE(shell::LoadModuleFile(f.t, path, failure)) << failure.Line();
  EXPECT_EQ(f.t.editor.CurrentPattern, 0);
  EXPECT_EQ(f.t.editor.CursorRow, 0);
  EXPECT_EQ(f.t.editor.WorkPattern, s.Patterns[0]);
  EXPECT_EQ(f.t.song.PatternCount(), 3);
  // The PC timer counts at about 1193180 Hz, and 1193180 / 100 is 11931 without its fraction.
  EXPECT_EQ(f.machine.TimerDivisor(), 11931u);
}

TEST_F(LoadModuleFileTest, ARateBelow19IsRaisedStoredAndSaid) {
  song::Song s;
  FillSong(s, 1, 4);
  s.FrameRate = 5;
  s.OrderList.fill(0);
  const std::string path = Write("slow.fnk", song::WriteModule(s));
  shell::LoadFailure failure;
  std::vector<std::string> warnings;
  ASSERT_TRUE(shell::LoadModuleFile(f.t, path, failure, &warnings)) << failure.Line();
  EXPECT_EQ(f.t.song.FrameRate, 19);
  // 1193180 / 19 gives 62798, which fits the timer's 16 bits; a rate of 18 would need 66287, which
  // does not.
  EXPECT_EQ(f.machine.TimerDivisor(), 62798u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("frame rate 5 raised to 19"), std::string::npos);
}

TEST_F(LoadModuleFileTest, ARefusedOrMissingFileLeavesTheSongAndTheTimerAsTheyWere) {
  // Makes sure pattern 1 exists before a cell in it is set, which gives the count of 2 checked
  // below.
  editor::EnsurePattern(f.t, 1);
  f.t.song.Patterns[1].At(2, 2) = song::PatternCell{4, 4, 4, 4, 4};
  f.t.song.InstrumentNumber(3)[0] = 0x0B;
  f.t.song.SongLength = 9;
  f.t.editor.CurrentPattern = 1;
  f.t.editor.CursorRow = 33;
  // The header is whole and only the pattern data is short, so a loader that stored header fields
  // before checking the patterns would be caught here.
  const Bytes truncated = Cut(1103 + 100);
  const std::string cases[] = {Write("cut.fnk", truncated), (dir / "missing.fnk").string(), dir.string()};
  for (const std::string& path : cases) {
    shell::LoadFailure failure;
    EXPECT_FALSE(shell::LoadModuleFile(f.t, path, failure));
    EXPECT_EQ(failure.path, path);
    EXPECT_FALSE(failure.reason.empty());
    EXPECT_EQ(f.t.song.PatternCount(), 2);
    EXPECT_EQ(f.t.song.Patterns[1].At(2, 2), (song::PatternCell{4, 4, 4, 4, 4}));
    EXPECT_EQ(f.t.song.InstrumentNumber(3)[0], 0x0B);
    EXPECT_EQ(f.t.song.SongLength, 9);
    EXPECT_EQ(f.t.editor.CurrentPattern, 1);
    EXPECT_EQ(f.t.editor.CursorRow, 33);
    // 23863 matches a rate of 50, and must still be programmed after each of the failures.
    EXPECT_EQ(f.machine.TimerDivisor(), 23863u);
  }
}

}  // namespace
}  // namespace fennick
