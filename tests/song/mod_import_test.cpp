// Amiga MOD import: the cell conversion rule by rule on small MODs built here, the header checks
// and refusals that leave the song as it was, and the real-world corpus when it is present.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "song/mod_import.h"
#include "song_samples.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
using song::PatternCell;
using song::FormatStatus;
using song_samples::FillSong;
using song_samples::SongImage;
using Bytes = std::vector<uint8_t>;

// A MOD image: header filler that must not be read, song length, orders, signature, patterns.
struct ModFile {
  // The whole file from its first byte. Tests also change it directly, for instance to take a byte
  // off the end.
  Bytes bytes;
  // Cells in one row of the image, 4 or 8 in these tests. At depends on it, since a row takes
  // channels * 4 bytes.
  int channels;

  // Sizes the image as the header plus 256 bytes per pattern and channel, which is 64 rows of
  // 4-byte cells: three 8-channel patterns give 1084 + 3 * 2048 = 7228 bytes. The zero fill makes
  // all orders name pattern 0 and leaves the cells empty until a test sets them.
  ModFile(const char* signature, int channelCount, int patterns, uint8_t songLength)
      : bytes(song::kModHeaderSize + static_cast<size_t>(patterns) * 256 * static_cast<size_t>(channelCount), 0),
        channels(channelCount) {
    std::fill(bytes.begin(), bytes.begin() + 950, 0xAA);
    bytes[950] = songLength;
    bytes[951] = 0x7F;
    // Copies four characters without the terminator, so the signature fills bytes 1080 to 1083 and
    // pattern 0 begins at 1084. The string must hold at least four characters.
    std::memcpy(bytes.data() + 1080, signature, 4);
  }
  // The orders lie in bytes 952 to 1079, so position must be 0 to 127; position 128 would
  // overwrite the signature.
  void Order(int position, uint8_t pattern) { bytes[952 + static_cast<size_t>(position)] = pattern; }
  // Cells are stored channel by channel within a row, row by row within a pattern. With 4
  // channels, pattern 5, row 63, channel 3 is cell (5 * 64 + 63) * 4 + 3 = 1535, at byte 1084 +
  // 6140 = 7224. Nothing checks the range, so the arguments must lie inside the patterns the
  // constructor made room for.
  uint8_t* At(int p, int row, int k) {
    return bytes.data() + song::kModHeaderSize + ((static_cast<size_t>(p) * 64 + static_cast<size_t>(row)) *
                                                      static_cast<size_t>(channels) + static_cast<size_t>(k)) * 4;
  }
  // The sample number is split: its high nibble shares a byte with the top four bits of the
  // period, its low nibble with the effect. Period 254 (0FEh) with sample 31 (1Fh) becomes 10 FE
  // F0 00. The period must fit 12 bits and the effect 4 bits, or they would run into the sample's
  // nibbles.
  void Cell(int p, int row, int k, uint16_t period, uint8_t sample, uint8_t effect, uint8_t parameter) {
    uint8_t* c = At(p, row, k);
    c[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
    c[1] = static_cast<uint8_t>(period & 0xFF);
    c[2] = static_cast<uint8_t>((sample << 4) | effect);
    c[3] = parameter;
  }
};

song::AmigaModReadResult Read(const ModFile& m) { return song::ReadAmigaMod(m.bytes); }

// One source cell and the cell it must turn into. The first four values after the text go to
// ModFile::Cell; expected lists note, sample, effect and then the parameter as two separate
// nibbles, high one first.
struct CellRule {
  const char* what;
  uint16_t period;
  uint8_t sample;
  uint8_t effect;
  uint8_t parameter;
  PatternCell expected;
};

TEST(ModImport, EachCellIsConvertedByItsRule) {
  // Periods match the note table exactly, from 856 as note 1 to 113 as note 36, and a near miss
  // such as 430 gives no note. A volume under effect C is scaled by 3/2, rounded down and capped
  // at 64: 28h is 40, which becomes 60 or 3Ch, while 2Bh is 43, which gives 64.5 and so 40h.
  const CellRule rules[] = {
      {"period 428, sample 3 is C-2", 428, 3, 0, 0, {13, 3, 0, 0, 0}},
      {"period 0 keeps the sample", 0, 3, 0, 0, {0, 3, 0, 0, 0}},
      {"period 430 is no note", 430, 3, 0, 0, {0, 3, 0, 0, 0}},
      {"the lowest note", 856, 1, 0, 0, {1, 1, 0, 0, 0}},
      {"the highest note", 113, 1, 0, 0, {36, 1, 0, 0, 0}},
      {"a period below the table", 112, 1, 0, 0, {0, 1, 0, 0, 0}},
      {"a 12-bit period", 0xFFF, 0, 0, 0, {0, 0, 0, 0, 0}},
      {"sample 31 from both nibbles", 254, 31, 0, 0, {22, 31, 0, 0, 0}},
      {"sample 32 is none", 254, 32, 0, 0, {22, 0, 0, 0, 0}},
      {"sample 255 is none", 0, 255, 0, 0, {0, 0, 0, 0, 0}},
      {"effect E60 becomes 000", 428, 3, 0xE, 0x60, {13, 3, 0, 0, 0}},
      {"effect EFF becomes 000", 0, 0, 0xE, 0xFF, {0, 0, 0, 0, 0}},
      {"C20 (32) becomes 30h (48)", 0, 0, 0xC, 0x20, {0, 0, 0xC, 3, 0}},
      {"C28 (40) becomes 3Ch (60)", 0, 0, 0xC, 0x28, {0, 0, 0xC, 3, 0xC}},
      {"C2A (42) becomes 3Fh (63)", 0, 0, 0xC, 0x2A, {0, 0, 0xC, 3, 0xF}},
      {"C2B (43) becomes 40h", 0, 0, 0xC, 0x2B, {0, 0, 0xC, 4, 0}},
      {"C40 (64) stays 40h", 0, 0, 0xC, 0x40, {0, 0, 0xC, 4, 0}},
      {"CFF becomes 40h", 0, 0, 0xC, 0xFF, {0, 0, 0xC, 4, 0}},
      {"C03 becomes 04 (rounded down)", 0, 0, 0xC, 0x03, {0, 0, 0xC, 0, 4}},
      {"C00 stays 00", 0, 0, 0xC, 0x00, {0, 0, 0xC, 0, 0}},
      {"arpeggio passes", 428, 3, 0x0, 0x37, {13, 3, 0, 3, 7}},
      {"speed passes", 0, 0, 0xF, 0x06, {0, 0, 0xF, 0, 6}},
      {"pattern break passes", 0, 0, 0xD, 0xFE, {0, 0, 0xD, 0xF, 0xE}},
      {"volume slide passes", 381, 17, 0xA, 0x0F, {15, 17, 0xA, 0, 0xF}},
  };
  ModFile m("M.K.", 4, 1, 1);
  int i = 0;
  for (const CellRule& r : rules) {
    // Rule i goes to row i / 4, channel i % 4, so rule 9 is at row 2, channel 1. The loop that
    // checks the results must use the same mapping. One pattern has room for 256 rules; cells
    // beyond the last rule stay zero and add nothing to the warning counts.
    m.Cell(0, i / 4, i % 4, r.period, r.sample, r.effect, r.parameter);
    ++i;
  }
  const song::AmigaModReadResult result = Read(m);
  ASSERT_TRUE(result.Ok()) << result.reason;
  i = 0;
  for (const CellRule& r : rules) {
    EXPECT_EQ(result.contents.patterns[0]->At(i / 4, i % 4), r.expected) << r.what;
    ++i;
  }
  // 112, 0xFFF and 430 are periods outside the table; 32 and 255 are samples above 31.
  ASSERT_EQ(result.contents.warnings.size(), 2u);
  // The two warnings have a fixed order, notes first and samples second. A new rule with an
  // unknown period or a sample above 31 changes these totals.
  EXPECT_NE(result.contents.warnings[0].find("3 notes"), std::string::npos) << result.contents.warnings[0];
  EXPECT_NE(result.contents.warnings[1].find("2 cells"), std::string::npos) << result.contents.warnings[1];
}

TEST(ModImport, FourAndEightChannelFilesFillTheirChannelsRowByRow) {
  struct Case {
    const char* signature;
    int channels;
  };
  for (const Case c : {Case{"M.K.", 4}, Case{"FLT4", 4}, Case{"8CHN", 8}}) {
    ModFile m(c.signature, c.channels, 2, 2);
    m.Order(1, 1);
    // Every cell names its place: the note from the row, the sample from the channel.
    for (int p = 0; p < 2; ++p) {
      for (int row = 0; row < 64; ++row) {
        for (int k = 0; k < c.channels; ++k) {
          m.Cell(p, row, k, row % 36 == 35 ? 113 : 0, static_cast<uint8_t>(1 + k + 8 * p), 0xF, static_cast<uint8_t>(row));
        }
      }
    }
    const song::AmigaModReadResult r = Read(m);
    ASSERT_TRUE(r.Ok()) << c.signature << ": " << r.reason;
    EXPECT_EQ(r.contents.channels, c.channels);
    ASSERT_EQ(r.contents.patterns.size(), 2u);
    for (int p = 0; p < 2; ++p) {
      for (int row = 0; row < 64; ++row) {
        for (int k = 0; k < 9; ++k) {
          const PatternCell expected =
              k < c.channels ? PatternCell{static_cast<uint8_t>(row % 36 == 35 ? 36 : 0), static_cast<uint8_t>(1 + k + 8 * p),
                                           0xF, static_cast<uint8_t>(row >> 4), static_cast<uint8_t>(row & 15)}
                             : PatternCell{};
          ASSERT_EQ(r.contents.patterns[static_cast<size_t>(p)]->At(row, k), expected)
              << c.signature << " pattern " << p << " row " << row << " channel " << k;
        }
      }
    }
  }
}

// FLT8 keeps each 8-channel pattern as two 4-channel ones, and its order entries count those.
TEST(ModImport, Flt8PatternsAreStoredAsPairsOfFourChannelHalves) {
  // Six stored 4-channel patterns: three 8-channel ones. Every cell names its stored pattern and
  // channel, so the two halves of each pair differ.
  ModFile m("FLT8", 4, 6, 3);
  const uint8_t orders[] = {0, 2, 5};
  for (int pos = 0; pos < 3; ++pos) m.Order(pos, orders[pos]);
  m.Order(127, 9);  // beyond the song length: converted all the same
  const auto sampleOf = [](int stored, int k) { return static_cast<uint8_t>(1 + (stored * 4 + k) % 31); };
  for (int stored = 0; stored < 6; ++stored) {
    for (int row = 0; row < 64; ++row) {
      for (int k = 0; k < 4; ++k) m.Cell(stored, row, k, row == 7 ? 428 : 0, sampleOf(stored, k), 0xF, static_cast<uint8_t>(row));
    }
  }
  song::Song s;
  FillSong(s, 2, 3);
  const song::AmigaModImport outcome = song::ImportAmigaMod(m.bytes, s);
  ASSERT_TRUE(outcome.Ok()) << outcome.reason;
  EXPECT_EQ(outcome.contents.channels, 8);
  ASSERT_EQ(s.PatternCount(), 3);
  for (int p = 0; p < 3; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int k = 0; k < 9; ++k) {
        const PatternCell expected =
            k < 8 ? PatternCell{static_cast<uint8_t>(row == 7 ? 13 : 0), sampleOf(2 * p + k / 4, k % 4), 0xF,
                                static_cast<uint8_t>(row >> 4), static_cast<uint8_t>(row & 15)}
                  : PatternCell{};
        ASSERT_EQ(s.Patterns[p].At(row, k), expected) << "pattern " << p << " row " << row << " channel " << k;
      }
    }
  }
  EXPECT_EQ(s.SongLength, 3);
  EXPECT_EQ(s.OrderList[0], 0);
  EXPECT_EQ(s.OrderList[1], 1);
  EXPECT_EQ(s.OrderList[2], 2);  // the odd entry 5 is the second half of pair 2
  EXPECT_EQ(s.OrderList[127], 4);
  ASSERT_EQ(outcome.contents.warnings.size(), 1u);
  EXPECT_NE(outcome.contents.warnings[0].find("1 order entry is odd"), std::string::npos) << outcome.contents.warnings[0];

  // Five stored halves cannot hold three pairs: refused as cut, the song as it was.
  ModFile cut("FLT8", 4, 5, 3);
  for (int pos = 0; pos < 3; ++pos) cut.Order(pos, orders[pos]);
  song::Song t;
  FillSong(t, 2, 3);
  const Bytes before = SongImage(t);
  const song::AmigaModImport refused = song::ImportAmigaMod(cut.bytes, t);
  EXPECT_EQ(refused.status, FormatStatus::Damaged);
  EXPECT_NE(refused.reason.find("cut short, its 3 patterns need 7228 bytes"), std::string::npos) << refused.reason;
  EXPECT_EQ(SongImage(t), before);
}

TEST(ModImport, TheSongLengthsOrdersNameThePatternsAndNothingElseChanges) {
  // Positions 0..3 name patterns up to 5; position 4, beyond the song length, names 7, and the
  // file holds 8 patterns: six are imported.
  ModFile m("M.K.", 4, 8, 4);
  const uint8_t orders[] = {0, 5, 2, 5, 7};
  for (int pos = 0; pos < 5; ++pos) m.Order(pos, orders[pos]);
  m.Cell(5, 63, 3, 428, 2, 0, 0);
  m.Cell(6, 0, 0, 428, 9, 0, 0);
  m.Order(127, 3);

  song::Song s;
  FillSong(s, 9, 4);
  const song::Song before = [] {
    song::Song b;
    FillSong(b, 9, 4);
    return b;
  }();
  const song::AmigaModImport outcome = song::ImportAmigaMod(m.bytes, s);
  ASSERT_TRUE(outcome.Ok()) << outcome.reason;
  EXPECT_EQ(outcome.contents.channels, 4);
  EXPECT_TRUE(outcome.contents.warnings.empty());
  EXPECT_EQ(s.PatternCount(), 6);
  EXPECT_EQ(s.Patterns[5].At(63, 3), (PatternCell{13, 2, 0, 0, 0}));
  EXPECT_FALSE(s.Patterns.slots[6]);
  EXPECT_EQ(s.SongLength, 4);
  for (int pos = 0; pos < 128; ++pos) EXPECT_EQ(s.OrderList[static_cast<size_t>(pos)], m.bytes[952 + static_cast<size_t>(pos)]);
  for (int pos = 128; pos < 256; ++pos) EXPECT_EQ(s.OrderList[static_cast<size_t>(pos)], before.OrderList[static_cast<size_t>(pos)]);
  EXPECT_EQ(s.Instruments, before.Instruments);
  EXPECT_EQ(s.InstrumentNames, before.InstrumentNames);
  EXPECT_EQ(s.RestartPosition, before.RestartPosition);
  EXPECT_EQ(s.FrameRate, before.FrameRate);

  // A song length above 128 plays the 128 stored positions; position 127 names pattern 3.
  ModFile longer("M.K.", 4, 4, 200);
  longer.Order(127, 3);
  const song::AmigaModReadResult r = Read(longer);
  ASSERT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.songLength, 128);
  EXPECT_EQ(r.contents.patterns.size(), 4u);
  ASSERT_EQ(r.contents.warnings.size(), 1u);
  EXPECT_NE(r.contents.warnings[0].find("200"), std::string::npos);
}

struct Refusal {
  const char* what;
  std::function<Bytes()> make;
  FormatStatus status;
  const char* reason;  // exactly this when it is kBadModFormat, otherwise contained
};

// Everything but the signature is valid: one pattern, song length 1, 2108 bytes. A refusal can
// then come from the signature alone.
Bytes WithSignature(const char* signature) { return ModFile(signature, 4, 1, 1).bytes; }

class ModRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(ModRefusalTest, LeavesTheSongAsItWas) {
  const Refusal& c = GetParam();
  song::Song s;
  FillSong(s, 3, 8);
  // Taken before the import and compared at the end, so a refusal that comes after part of the
  // song was already changed would show.
  const Bytes before = SongImage(s);
  const song::AmigaModImport outcome = song::ImportAmigaMod(c.make(), s);
  EXPECT_EQ(outcome.status, c.status);
  // Compares the text, not the pointers. The general format message must match in full; the other
  // reasons contain sizes and are searched for the part that matters.
  if (std::string_view(c.reason) == song::kBadModFormat) {
    EXPECT_EQ(outcome.reason, song::kBadModFormat);
  } else {
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
  }
  EXPECT_EQ(SongImage(s), before);
}

INSTANTIATE_TEST_SUITE_P(
    ModImport, ModRefusalTest,
    ::testing::Values(
        Refusal{"6CHN", [] { return WithSignature("6CHN"); }, FormatStatus::NotThisFormat, song::kBadModFormat},
        Refusal{"lowercase m.k.", [] { return WithSignature("m.k."); }, FormatStatus::NotThisFormat, song::kBadModFormat},
        Refusal{"M&K!", [] { return WithSignature("M&K!"); }, FormatStatus::NotThisFormat, song::kBadModFormat},
        Refusal{"no signature (15 samples)", [] { return Bytes(5000, 0); }, FormatStatus::NotThisFormat, song::kBadModFormat},
        Refusal{"header cut by one byte", [] { return Bytes(1083, 0); }, FormatStatus::NotThisFormat, "1083 bytes"},
        Refusal{"empty file", [] { return Bytes{}; }, FormatStatus::NotThisFormat, "0 bytes"},
        Refusal{"song length 0", [] { return ModFile("M.K.", 4, 1, 0).bytes; }, FormatStatus::Damaged, "song length is 0"},
        Refusal{"last pattern cut by one byte",
                [] {
                  ModFile m("8CHN", 8, 3, 3);
                  m.Order(2, 2);
                  m.bytes.pop_back();
                  return m.bytes;
                },
                FormatStatus::Damaged, "3 patterns need 7228 bytes, the file has 7227 bytes"},
        Refusal{"pattern 255 named, one stored",
                [] {
                  ModFile m("M.K.", 4, 1, 2);
                  m.Order(1, 255);
                  return m.bytes;
                },
                FormatStatus::Damaged, "256 patterns need 263228 bytes"}),
    [](const auto& info) {
      std::string name;
      for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The corpus of real files, when it is here.

fs::path Corpus() { return fs::path(FENNICK_SHARED_DIR) / "mod-corpus"; }

// A file that cannot be opened gives an empty vector, not an exception, and the importer then
// refuses it as having 0 bytes.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ModImportCorpus, EveryRealFileImportsAndKeepsTheSongsInstruments) {
  if (!fs::is_directory(Corpus() / "real")) GTEST_SKIP() << "no MOD corpus at " << Corpus();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Corpus() / "real")) {
    const Bytes bytes = ReadAll(entry.path());
    song::Song s;
    FillSong(s, 2, 6);
    const auto instruments = s.Instruments;
    const auto names = s.InstrumentNames;
    const song::AmigaModImport outcome = song::ImportAmigaMod(bytes, s);
    ASSERT_TRUE(outcome.Ok()) << entry.path().filename() << ": " << outcome.reason;
    ++files;
    const int length = std::min<int>(bytes[950], 128);
    EXPECT_EQ(s.SongLength, length);
    int highest = 0;
    for (int pos = 0; pos < length; ++pos) highest = std::max<int>(highest, bytes[952 + static_cast<size_t>(pos)]);
    // FLT8 order entries name 4-channel patterns, two to an 8-channel one.
    const bool pairs = std::memcmp(bytes.data() + 1080, "FLT8", 4) == 0;
    EXPECT_EQ(s.PatternCount(), (pairs ? highest / 2 : highest) + 1) << entry.path().filename();
    for (int p = 0; p < s.PatternCount(); ++p) {
      for (const PatternCell& cell : s.Patterns[p].cells) ASSERT_TRUE(song::CellInRange(cell)) << entry.path().filename();
      for (int row = 0; row < 64; ++row) {
        for (int k = outcome.contents.channels; k < 9; ++k) ASSERT_TRUE(s.Patterns[p].At(row, k).Empty());
      }
    }
    EXPECT_EQ(s.Instruments, instruments);
    EXPECT_EQ(s.InstrumentNames, names);
  }
  EXPECT_GT(files, 0);
}

// Cells worked out by hand from the files' bytes (offsets from the start of the file).
TEST(ModImportCorpus, CellsWorkedOutByHand) {
  if (!fs::is_directory(Corpus() / "real")) GTEST_SKIP() << "no MOD corpus at " << Corpus();
  struct Expected {
    const char* file;
    int pattern, row, channel;
    PatternCell cell;
  };
  const Expected cases[] = {
      // FLT8, pairs of 1024-byte 4-channel patterns; orders 0, 2, 4 are patterns 0, 1, 2.
      // @1084 (stored 0, row 0): 00 BE 1F 06 = period 190 (D-3), sample 1, F06.
      {"Gidion_Graveland.mod", 0, 0, 0, {27, 1, 0xF, 0, 6}},
      // @1088: 01 7D 1C 32 = period 381 (D-2), sample 1, C32 (50) -> 75 -> 64.
      {"Gidion_Graveland.mod", 0, 0, 1, {15, 1, 0xC, 4, 0}},
      // @2108 (stored 1, channels 5-8): the same bytes as @1084.
      {"Gidion_Graveland.mod", 0, 0, 4, {27, 1, 0xF, 0, 6}},
      // @3132 (stored 2, row 0, channel 1): 00 AA 00 00 = period 170 (E-3).
      {"Gidion_Graveland.mod", 1, 0, 0, {29, 0, 0, 0, 0}},
      // @4244 (stored 3, row 5, its channel 3): 01 C5 00 00 = period 453 (B-1).
      {"Gidion_Graveland.mod", 1, 5, 6, {12, 0, 0, 0, 0}},
      // @6244 (stored 5, row 2, its channel 3): 00 AA 0C 19 = period 170, C19 (25) -> 37 = 25h.
      {"Gidion_Graveland.mod", 2, 2, 6, {29, 0, 0xC, 2, 5}},
      // @7084 (stored 5, row 55, its channel 1): 01 C5 10 00 = period 453, sample 1.
      {"Gidion_Graveland.mod", 2, 55, 4, {12, 1, 0, 0, 0}},
      {"Gidion_Graveland.mod", 2, 0, 8, {0, 0, 0, 0, 0}},
      // M.K. @1092: 00 B4 8C 28 = period 180 (D#3), sample 8, C28 (40) -> 60 = 3Ch.
      {"acidfunk.wow.mod", 0, 0, 2, {28, 8, 0xC, 3, 0xC}},
      // @1096: 01 7D 5C 30 = period 381, sample 5, C30 (48) -> 72 -> 64.
      {"acidfunk.wow.mod", 0, 0, 3, {15, 5, 0xC, 4, 0}},
      // @1084: 00 E2 CF 04 = period 226 (B-2), sample 12, F04.
      {"acidfunk.wow.mod", 0, 0, 0, {24, 12, 0xF, 0, 4}},
      // A packer's layout under "M.K.". @1084: 11 20 00 05 = period 288 (not a note), sample 16.
      {"mod.sad-song.mod", 0, 0, 0, {0, 16, 0, 0, 5}},
      // @1460: 8C 10 18 50 = period 3088, sample 129 (none), 850.
      {"mod.sad-song.mod", 0, 23, 2, {0, 0, 8, 5, 0}},
      // @9536: 28 D8 1E D2 = sample 33 (none), ED2 (none).
      {"mod.sad-song.mod", 8, 16, 1, {0, 0, 0, 0, 0}},
      // @10980: 00 FE FD FE = period 254 (A#2), sample 15, DFE.
      {"mod.sad-song.mod", 9, 42, 2, {22, 15, 0xD, 0xF, 0xE}},
  };
  std::map<std::string, song::AmigaModReadResult> read;
  for (const Expected& e : cases) {
    auto it = read.find(e.file);
    if (it == read.end()) it = read.emplace(e.file, song::ReadAmigaMod(ReadAll(Corpus() / "real" / e.file))).first;
    ASSERT_TRUE(it->second.Ok()) << e.file << ": " << it->second.reason;
    EXPECT_EQ(it->second.contents.patterns[static_cast<size_t>(e.pattern)]->At(e.row, e.channel), e.cell)
        << e.file << " pattern " << e.pattern << " row " << e.row << " channel " << e.channel;
  }
}

// Each refused file, with the reason its kind calls for, read from the corpus's list of what is
// wrong with each one.
TEST(ModImportCorpus, EveryBadFileIsRefusedAndTheSongStaysByteForByte) {
  if (!fs::is_directory(Corpus() / "bad")) GTEST_SKIP() << "no MOD corpus at " << Corpus();
  std::map<std::string, std::string> kind;
  std::ifstream manifest(Corpus() / "bad" / "MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string file, size, signature, what;
    std::getline(fields, file, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, signature, '\t');
    std::getline(fields, what, '\t');
    kind[file] = what;
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Corpus() / "bad")) {
    const std::string name = entry.path().filename().string();
    if (name == "MANIFEST.tsv") continue;
    ++files;
    song::Song s;
    FillSong(s, 3, 2);
    const Bytes before = SongImage(s);
    const Bytes bytes = ReadAll(entry.path());
    const song::AmigaModImport outcome = song::ImportAmigaMod(bytes, s);
    EXPECT_FALSE(outcome.Ok()) << name;
    EXPECT_EQ(SongImage(s), before) << name;
    ASSERT_TRUE(kind.count(name)) << name << " is not in the manifest";
    const std::string& k = kind[name];
    if (k == "truncated") {
      EXPECT_EQ(outcome.status, FormatStatus::Damaged) << name;
      EXPECT_NE(outcome.reason.find("the file has " + std::to_string(bytes.size()) + " bytes"), std::string::npos)
          << name << ": " << outcome.reason;
    } else if (k == "short") {
      EXPECT_NE(outcome.reason.find(std::to_string(bytes.size()) + " bytes"), std::string::npos) << name << ": " << outcome.reason;
    } else {
      EXPECT_EQ(outcome.reason, song::kBadModFormat) << name << " (" << k << ")";
    }
  }
  EXPECT_EQ(files, static_cast<int>(kind.size()));
}

}  // namespace
}  // namespace fennick
