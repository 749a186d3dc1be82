// The compressed song file: its header, the packed-cell examples, what is stored and how it is
// renumbered, the size limit, and a reader written here from the layout that unpacks every
// stored pattern back to the song's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "song/compressed_file.h"
#include "song/module_file.h"
#include "song_samples.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
using song::ChannelSwitches;
using song::PatternCell;
using Bytes = std::vector<uint8_t>;

uint16_t Le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A song of n cleared patterns playing positions 0..n-1, with the default instruments replaced
// by recognisable bytes.
song::Song EmptySong(int patterns) {
  song::Song s;
  for (int p = 0; p < patterns; ++p) s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = static_cast<uint16_t>(patterns);
  for (int p = 0; p < patterns; ++p) s.OrderList[static_cast<size_t>(p)] = static_cast<uint8_t>(p);
  s.SongLength = static_cast<uint8_t>(patterns);
  for (int i = 0; i < song::kInstrumentCount; ++i) {
    for (int b = 0; b < 11; ++b) s.Instruments[static_cast<size_t>(i)][b] = static_cast<uint8_t>(i * 16 + b);
  }
  return s;
}

ChannelSwitches Only(std::initializer_list<int> on) {
  ChannelSwitches s{};
  for (int k : on) s[static_cast<size_t>(k)] = true;
  return s;
}

song::CompressedWriteResult Write(const song::Song& s, const ChannelSwitches& on = song::kAllChannelsOn) {
  song::CompressedWriteResult r = song::WriteCompressed(s, on);
  EXPECT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.bytes.size(), r.contents.size);
  return r;
}

// The reader: everything the file says, patterns unpacked to cells in the file's numbering.
struct Unpacked {
  uint16_t format = 0, mask = 0, orderTable = 0, firstPattern = 0;
  int songLength = 0, restart = 0, frameRate = 0;
  std::array<uint8_t, 8> constants{};  // offsets 11, 14..17
  std::vector<song::Instrument> instruments;
  std::vector<uint16_t> orders;
  std::vector<size_t> patternStarts;
  std::vector<song::Pattern> patterns;  // only the switched-on channels hold cells
  bool consumedExactly = false;
};

Unpacked Unpack(const Bytes& f) {
  Unpacked u;
  if (f.size() < 20 || std::string(f.begin(), f.begin() + 4) != "CFNK") return u;
  u.format = Le16(f, 4);
  u.mask = Le16(f, 6);
  u.orderTable = Le16(f, 8);
  u.songLength = f[10];
  u.firstPattern = Le16(f, 12);
  u.restart = f[18];
  u.frameRate = f[19];
  u.constants = {f[11], f[14], f[15], f[16], f[17]};
  for (size_t at = 20; at < u.orderTable; at += 11) {
    song::Instrument in;
    std::copy_n(f.begin() + static_cast<long>(at), 11, in.bytes.begin());
    u.instruments.push_back(in);
  }
  size_t at = u.orderTable;
  for (int pos = 0; pos < u.songLength; ++pos, at += 2) u.orders.push_back(Le16(f, at));
  while (u.mask != 0 && at < f.size()) {
    u.patternStarts.push_back(at);
    song::Pattern p;
    for (int row = 0; row < 64; ++row) {
      for (int k = 0; k < 9; ++k) {
        if (!(u.mask & (0x8000 >> k))) continue;
        PatternCell& c = p.At(row, k);
        const uint8_t b = f.at(at++);
        unsigned effect = 0, parameter = 0;
        if (b < 0x40) {
          c.note = b;
        } else if (b < 0x80) {
          c.note = b & 0x3F;
          c.instrument = f.at(at++);
        } else if (b < 0xF0) {
          c.note = static_cast<uint8_t>((b & 0x7F) >> 1);
          parameter = f.at(at++);
          const uint8_t last = f.at(at++);
          c.instrument = static_cast<uint8_t>(((b & 1) << 4) | (last >> 4));
          effect = last & 0x0F;
        } else {
          effect = b & 0x0F;
          parameter = f.at(at++);
        }
        c.effect = static_cast<uint8_t>(effect);
        c.paramHigh = static_cast<uint8_t>(parameter >> 4);
        c.paramLow = static_cast<uint8_t>(parameter & 0x0F);
      }
    }
    u.patterns.push_back(p);
  }
  u.consumedExactly = at == f.size();
  return u;
}

// What the file must hold for a song: stored patterns and instruments found from the song alone,
// cells renumbered, an instrument left out where a note repeats its channel's last instrument.
void ExpectFileHoldsSong(const song::Song& s, const ChannelSwitches& on, const Bytes& file) {
  const Unpacked u = Unpack(file);
  if (std::none_of(on.begin(), on.end(), [](bool b) { return b; })) {
    // No channel holds a cell: no instrument, and every position points at the file's end.
    EXPECT_EQ(u.mask, 0);
    EXPECT_TRUE(u.instruments.empty());
    EXPECT_EQ(file.size(), 20u + 2u * s.SongLength);
    for (uint16_t offset : u.orders) EXPECT_EQ(offset, file.size());
    return;
  }
  ASSERT_TRUE(u.consumedExactly);
  std::set<int> played(s.OrderList.begin(), s.OrderList.begin() + s.SongLength);
  std::set<int> used;
  for (int p : played) {
    for (int row = 0; row < 64; ++row) {
      for (int k = 0; k < 9; ++k) {
        const int i = song::SafeInstrument(s.Patterns[p].At(row, k));
        if (on[static_cast<size_t>(k)] && i != 0) used.insert(i);
      }
    }
  }
  ASSERT_EQ(u.instruments.size(), used.size());
  std::array<uint8_t, 32> renumbered{};
  int n = 0;
  for (int i : used) {
    renumbered[static_cast<size_t>(i)] = static_cast<uint8_t>(++n);
    EXPECT_EQ(u.instruments[static_cast<size_t>(n - 1)], s.InstrumentNumber(i)) << "instrument " << i;
  }
  ASSERT_EQ(u.patterns.size(), played.size());
  // Position q plays the stored pattern whose rank among the played pattern numbers is that of
  // OrderList[q].
  const std::vector<int> ascending(played.begin(), played.end());
  for (int pos = 0; pos < s.SongLength; ++pos) {
    const auto rank = std::find(ascending.begin(), ascending.end(), s.OrderList[static_cast<size_t>(pos)]) - ascending.begin();
    EXPECT_EQ(u.orders[static_cast<size_t>(pos)], u.patternStarts[static_cast<size_t>(rank)]) << "position " << pos;
  }
  EXPECT_EQ(u.firstPattern, u.orders[0]);
  for (size_t rank = 0; rank < ascending.size(); ++rank) {
    const song::Pattern& source = s.Patterns[ascending[rank]];
    std::array<uint8_t, 9> last{};
    for (int row = 0; row < 64; ++row) {
      for (int k = 0; k < 9; ++k) {
        PatternCell expected;
        if (on[static_cast<size_t>(k)]) {
          const PatternCell& c = source.At(row, k);
          expected = c;
          expected.instrument = renumbered[song::SafeInstrument(c)];
          if (expected.instrument != 0) {
            if (expected.instrument == last[static_cast<size_t>(k)] && c.note != 0) {
              expected.instrument = 0;
            } else {
              last[static_cast<size_t>(k)] = expected.instrument;
            }
          }
        }
        ASSERT_EQ(u.patterns[rank].At(row, k), expected)
            << "pattern " << ascending[rank] << " row " << row << " channel " << k;
      }
    }
  }
}

TEST(CompressedFile, TheHeaderAndAnEmptyPatternOfAllOrTwoChannels) {
  song::Song s = EmptySong(1);
  s.RestartPosition = 0x42;
  s.FrameRate = 300;
  const Bytes all = Write(s).contents.bytes;
  ASSERT_EQ(all.size(), 20u + 2u + 576u);
  EXPECT_EQ(std::string(all.begin(), all.begin() + 4), "CFNK");
  const Bytes header{'C', 'F', 'N', 'K', 3, 0, 0x80, 0xFF, 20, 0, 1, 0, 22, 0, 0, 7, 0, 0, 0x42, 300 & 0xFF};
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 20), header);
  EXPECT_EQ(Le16(all, 20), 22);
  EXPECT_TRUE(std::all_of(all.begin() + 22, all.end(), [](uint8_t b) { return b == 0; }));

  const Bytes two = Write(s, Only({0, 1})).contents.bytes;
  ASSERT_EQ(two.size(), 20u + 2u + 128u);
  EXPECT_EQ(Le16(two, 6), 0xC000);
  EXPECT_EQ(Le16(Write(s, Only({8})).contents.bytes, 6), 0x0080);
}

TEST(CompressedFile, TheWorkedCells) {
  song::Song s = EmptySong(1);
  song::Pattern& p = s.Patterns[0];
  p.At(0, 0) = {13, 5, 0, 0, 0};       // instrument 5 is the first used: new number 1
  p.At(1, 0) = {0, 0, 12, 2, 0};       // effect C, parameter 20h
  p.At(2, 0) = {25, 21, 3, 0, 5};      // new instrument 17, effect 3, parameter 05h
  for (int i = 0; i < 15; ++i) p.At(3 + i, 0) = {0, static_cast<uint8_t>(6 + i), 0, 0, 0};  // 6..20 become 2..16
  const Bytes f = Write(s, Only({0})).contents.bytes;
  ASSERT_EQ(Le16(f, 8), 20 + 11 * 17);
  const size_t data = Le16(f, 20 + 11 * 17);
  EXPECT_EQ(Bytes(f.begin() + static_cast<long>(data), f.begin() + static_cast<long>(data) + 9),
            (Bytes{0x4D, 0x01, 0xFC, 0x20, 0xB3, 0x05, 0x13, 0x40, 0x02}));
  EXPECT_EQ(f.size(), data + 2 + 2 + 3 + 15 * 2 + 46);
}

TEST(CompressedFile, OnlyPlayedPatternsAndTheirSwitchedOnInstrumentsAreStoredInAscendingOrder) {
  song::Song s = EmptySong(4);
  const uint8_t orders[] = {2, 1, 2, 0};
  std::copy(std::begin(orders), std::end(orders), s.OrderList.begin());
  s.OrderList[4] = 3;  // beyond the song length
  s.SongLength = 4;
  s.Patterns[0].At(0, 0) = {1, 7, 0, 0, 0};
  s.Patterns[2].At(5, 3) = {1, 3, 0, 0, 0};
  s.Patterns[1].At(9, 4) = {1, 9, 0, 0, 0};   // a switched-off channel
  s.Patterns[3].At(0, 0) = {1, 11, 0, 0, 0};  // a pattern no position plays
  const ChannelSwitches on = Only({0, 1, 2, 3, 5, 6, 7, 8});
  const Bytes f = Write(s, on).contents.bytes;
  const Unpacked u = Unpack(f);
  ASSERT_EQ(u.instruments.size(), 2u);
  EXPECT_EQ(u.instruments[0], s.InstrumentNumber(3));
  EXPECT_EQ(u.instruments[1], s.InstrumentNumber(7));
  ASSERT_EQ(u.patterns.size(), 3u);
  EXPECT_EQ(u.orders[0], u.orders[2]);
  // Stored as patterns 0, 1, 2 of the song: position 3 (pattern 0) comes first in the file.
  EXPECT_LT(u.orders[3], u.orders[1]);
  EXPECT_LT(u.orders[1], u.orders[0]);
  EXPECT_EQ(u.patterns[0].At(0, 0), (PatternCell{1, 2, 0, 0, 0}));
  EXPECT_EQ(u.patterns[2].At(5, 3), (PatternCell{1, 1, 0, 0, 0}));
  ExpectFileHoldsSong(s, on, f);
}

TEST(CompressedFile, AnInstrumentRepeatedWithANoteIsLeftOutUntilThePatternEnds) {
  song::Song s = EmptySong(2);
  for (int p = 0; p < 2; ++p) {
    s.Patterns[p].At(0, 2) = {10, 4, 0, 0, 0};
    s.Patterns[p].At(1, 2) = {11, 4, 0, 0, 0};   // left out
    s.Patterns[p].At(2, 2) = {0, 4, 0, 0, 0};    // no note: kept
    s.Patterns[p].At(3, 2) = {12, 4, 0xA, 0, 1};  // left out, with an effect
    s.Patterns[p].At(4, 2) = {12, 6, 0, 0, 0};
    s.Patterns[p].At(5, 2) = {12, 4, 0, 0, 0};   // another came between: kept
    s.Patterns[p].At(6, 5) = {12, 4, 0, 0, 0};   // another channel: kept
  }
  const Unpacked u = Unpack(Write(s).contents.bytes);
  ASSERT_EQ(u.patterns.size(), 2u);
  for (const song::Pattern& p : u.patterns) {  // the rule starts again in each pattern
    EXPECT_EQ(p.At(0, 2), (PatternCell{10, 1, 0, 0, 0}));
    EXPECT_EQ(p.At(1, 2), (PatternCell{11, 0, 0, 0, 0}));
    EXPECT_EQ(p.At(2, 2), (PatternCell{0, 1, 0, 0, 0}));
    EXPECT_EQ(p.At(3, 2), (PatternCell{12, 0, 0xA, 0, 1}));
    EXPECT_EQ(p.At(4, 2), (PatternCell{12, 2, 0, 0, 0}));
    EXPECT_EQ(p.At(5, 2), (PatternCell{12, 1, 0, 0, 0}));
    EXPECT_EQ(p.At(6, 5), (PatternCell{12, 1, 0, 0, 0}));
  }
}

// Songs of every kind of cell, under several channel switches, unpack back to their cells.
TEST(CompressedFile, EveryStoredPatternUnpacksToTheSongsCells) {
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, n - 1)(random)); };
  song::Song s = EmptySong(8);
  for (int p = 0; p < 8; ++p) {
    for (PatternCell& c : s.Patterns[p].cells) {
      switch (pick(6)) {
        case 0: break;
        case 1: c = {pick(37), 0, 0, 0, 0}; break;
        case 2: c = {pick(37), static_cast<uint8_t>(1 + pick(4)), 0, 0, 0}; break;  // few instruments: repeats
        case 3: c = {0, 0, pick(16), pick(16), pick(16)}; break;
        default: c = {pick(37), pick(32), pick(16), pick(16), pick(16)}; break;
      }
    }
  }
  s.Patterns[5].At(3, 3).instrument = 31;
  const uint8_t orders[] = {3, 1, 1, 7, 0, 3, 5, 2, 0};
  std::copy(std::begin(orders), std::end(orders), s.OrderList.begin());
  s.SongLength = 9;
  for (const ChannelSwitches& on : {song::kAllChannelsOn, Only({0, 1}), Only({1, 3, 5, 7}), Only({8}), Only({})}) {
    const song::CompressedWriteResult r = Write(s, on);
    ExpectFileHoldsSong(s, on, r.contents.bytes);
  }
}

TEST(CompressedFile, CellsADamagedModuleLeftOutOfRangeAreWrittenAsTheyPlay) {
  song::Song s = EmptySong(1);
  s.OrderList[0] = 0;
  s.Patterns[0].At(0, 0) = {200, 3, 0, 0, 0};    // note beyond B-3: none
  s.Patterns[0].At(1, 0) = {5, 40, 0, 0, 0};     // instrument beyond 31: none
  s.Patterns[0].At(2, 0) = {5, 0, 16, 1, 2};     // effect beyond F: none, with its parameter
  s.Patterns[0].At(3, 0) = {5, 0, 1, 17, 3};     // a nibble beyond F: the byte as played
  const Unpacked u = Unpack(Write(s, Only({0})).contents.bytes);
  ASSERT_EQ(u.instruments.size(), 1u);
  EXPECT_EQ(u.patterns[0].At(0, 0), (PatternCell{0, 1, 0, 0, 0}));
  EXPECT_EQ(u.patterns[0].At(1, 0), (PatternCell{5, 0, 0, 0, 0}));
  EXPECT_EQ(u.patterns[0].At(2, 0), (PatternCell{5, 0, 0, 0, 0}));
  EXPECT_EQ(u.patterns[0].At(3, 0), (PatternCell{5, 0, 1, 1, 3}));  // 17 x 16 + 3 = 0x113: 13h kept
}

TEST(CompressedFile, AnOrderEntryWithoutAPatternIsStoredAsAnEmptyOne) {
  song::Song s = EmptySong(1);
  s.OrderList[1] = 9;
  s.SongLength = 2;
  const Bytes f = Write(s).contents.bytes;
  const Unpacked u = Unpack(f);
  ASSERT_EQ(u.patterns.size(), 2u);
  EXPECT_EQ(u.patterns[1], song::Pattern{});
  EXPECT_EQ(f.size(), 20u + 4u + 2u * 576u);
}

TEST(CompressedFile, ASongBeyondTheBufferIsRefusedWithItsSize) {
  // Every cell of the first 37 patterns takes three bytes; the 38th is filled up cell by cell to
  // exactly the buffer, then one byte more.
  song::Song s = EmptySong(38);
  for (int p = 0; p < 37; ++p) {
    for (PatternCell& c : s.Patterns[p].cells) c = {1, 0, 1, 0, 1};
  }
  const size_t base = Write(s).contents.size;
  ASSERT_EQ(base, 20u + 76u + 37u * 1728u + 576u);
  size_t missing = song::kCompressedBufferSize - base;
  for (PatternCell& c : s.Patterns[37].cells) {
    if (missing == 0) break;
    c = missing >= 2 ? PatternCell{1, 0, 1, 0, 1} : PatternCell{0, 0, 1, 0, 1};
    missing -= missing >= 2 ? 2 : 1;
  }
  ASSERT_EQ(missing, 0u);
  const song::CompressedWriteResult fits = Write(s);
  EXPECT_EQ(fits.contents.size, song::kCompressedBufferSize);
  ExpectFileHoldsSong(s, song::kAllChannelsOn, fits.contents.bytes);

  for (PatternCell& c : s.Patterns[37].cells) {
    if (c.Empty()) {
      c = {0, 0, 1, 0, 1};
      break;
    }
  }
  const song::CompressedWriteResult over = song::WriteCompressed(s);
  EXPECT_FALSE(over.Ok());
  EXPECT_TRUE(over.contents.bytes.empty());
  EXPECT_EQ(over.contents.size, song::kCompressedBufferSize + 1);
  EXPECT_NE(over.reason.find("65528"), std::string::npos) << over.reason;
}

TEST(CompressedFile, TheReplayExamplesUnpackToTheirSongs) {
  const fs::path dir = fs::path(FENNICK_SHARED_DIR) / "replay-examples";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no examples at " << dir;
  for (const char* name : {"arpeggio.fnk", "order_repeat.fnk"}) {
    std::ifstream in(dir / name, std::ios::binary);
    const Bytes module((std::istreambuf_iterator<char>(in)), {});
    song::ModuleReadResult r = song::ReadModule(module);
    ASSERT_TRUE(r.Ok()) << name << ": " << r.reason;
    song::Song s;
    song::ApplyModule(std::move(r.contents), s);
    const song::CompressedWriteResult c = Write(s);
    ExpectFileHoldsSong(s, song::kAllChannelsOn, c.contents.bytes);
    ExpectFileHoldsSong(s, Only({0, 2, 4}), Write(s, Only({0, 2, 4})).contents.bytes);
    std::printf("%s: module %zu bytes, compressed %zu bytes\n", name, module.size(), c.contents.size);
  }
}

}  // namespace
}  // namespace fennick
