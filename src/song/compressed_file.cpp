// The compressed song writer: the analysis of what is stored, then header, instruments, order
// table and packed patterns into one image.
#include "song/compressed_file.h"

#include <algorithm>

namespace fennick::song {

namespace {

// Builds the whole compressed image in one growing vector. WriteCompressed first walks the order
// list to mark the patterns it plays and the instruments found in switched-on channels, and turns
// those marks into dense new numbers. It then appends header, instruments, a zeroed order table
// and the patterns, where Take cleans each cell and PackCell picks its form. The order table is
// filled in last, because a pattern's offset is known only once everything before it has been
// packed.
constexpr uint16_t kFormatWord = 3;
constexpr size_t kOrderTableOffsetField = 8;
constexpr size_t kFirstPatternField = 12;

// Overwrites two bytes that must already exist in `out`, low byte first. Bits above the 16th are
// dropped, so a value has to be known to fit before it comes here.
void PutLe16(std::vector<uint8_t>& out, size_t at, size_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A cell's fields as they are written: out-of-range values count as none, as when played.
struct Fields {
  uint8_t note;
  uint8_t instrument;  // the old number
  uint8_t effect;
  uint8_t parameter;
};

// Clearing an effect above 15 matters to PackCell, which ORs the effect into a low nibble: a
// larger one would spill into the tag or instrument bits. The parameter goes with it, or the cell
// would turn into effect 0 with a parameter.
Fields Take(const PatternCell& cell) {
  Fields f{SafeNote(cell), SafeInstrument(cell), cell.effect, static_cast<uint8_t>(cell.paramHigh * 16 + cell.paramLow)};
  if (f.effect > 15) f.effect = f.parameter = 0;
  return f;
}

// The first byte alone tells the four forms apart, so the tests must keep their order. Note 5,
// instrument 18, effect 3, parameter 21h takes the last form: 80h | 10 | 1 = 8Bh, then 21h, then
// 20h | 3 = 23h.
void PackCell(std::vector<uint8_t>& out, uint8_t n, uint8_t s, uint8_t e, uint8_t pb) {
  // Non-zero when either part is set, so effect 0 with parameter 37h is still stored, as F0h 37h.
  const unsigned w = e * 256u + pb;
  if (w == 0 && s == 0) {
    out.push_back(n);
  } else if (w == 0) {
    out.push_back(static_cast<uint8_t>(0x40 | n));
    out.push_back(s);
  } else if (n == 0 && s == 0) {
    out.push_back(static_cast<uint8_t>(0xF0 | e));
    out.push_back(pb);
  } else {
    out.push_back(static_cast<uint8_t>(0x80 | (n * 2) | ((s >> 4) & 1)));
    out.push_back(pb);
    out.push_back(static_cast<uint8_t>(((s & 0x0F) << 4) | e));
  }
}

}  // namespace

CompressedWriteResult WriteCompressed(const Song& song, const ChannelSwitches& channelOn) {
  const Pattern empty{};
  const auto patternAt = [&](int p) -> const Pattern& { return song.Patterns.Holds(p) ? song.Patterns[p] : empty; };
  // A stored length of 0 is written as one position, which also guarantees the order entry that
  // the header copies at the end.
  const int length = std::max<int>(song.SongLength, 1);

  // Which patterns the positions play, and which instruments those patterns use in the
  // channels that are on.
  std::array<bool, kMaxPatterns> patternUsed{};
  std::array<bool, kInstrumentCount + 1> instrumentUsed{};
  for (int pos = 0; pos < length; ++pos) {
    const int p = song.OrderList[static_cast<size_t>(pos)];
    if (patternUsed[static_cast<size_t>(p)]) continue;
    patternUsed[static_cast<size_t>(p)] = true;
    const Pattern& pattern = patternAt(p);
    for (int row = 0; row < kRows; ++row) {
      for (int k = 0; k < kChannels; ++k) {
        // Cells without an instrument mark index 0; the loops below start at 1 and so ignore it.
        if (channelOn[static_cast<size_t>(k)]) instrumentUsed[SafeInstrument(pattern.At(row, k))] = true;
      }
    }
  }
  // New numbers in ascending order of the old ones.
  std::array<int, kMaxPatterns> newPattern{};
  int storedPatterns = 0;
  for (int p = 0; p < kMaxPatterns; ++p) {
    // Played patterns 2, 5 and 9 become 0, 1 and 2.
    if (patternUsed[static_cast<size_t>(p)]) newPattern[static_cast<size_t>(p)] = storedPatterns++;
  }
  std::array<uint8_t, kInstrumentCount + 1> newInstrument{};
  uint8_t storedInstruments = 0;
  for (int i = 1; i <= kInstrumentCount; ++i) {
    // Incremented before use, so numbering starts at 1 and 0 keeps meaning no instrument.
    if (instrumentUsed[static_cast<size_t>(i)]) newInstrument[static_cast<size_t>(i)] = ++storedInstruments;
  }

  std::vector<uint8_t> out(kCompressedHeaderSize, 0);
  out[0] = 'C';
  out[1] = 'F';
  out[2] = 'N';
  out[3] = 'K';
  PutLe16(out, 4, kFormatWord);
  unsigned mask = 0;
  for (int k = 0; k < kChannels; ++k) {
    // Channels 0 and 2 alone give A000h.
    if (channelOn[static_cast<size_t>(k)]) mask |= 1u << (15 - k);
  }
  PutLe16(out, 6, mask);
  const size_t orderTable = kCompressedHeaderSize + sizeof(Instrument) * storedInstruments;
  PutLe16(out, kOrderTableOffsetField, orderTable);
  out[10] = static_cast<uint8_t>(length);
  out[15] = 7;
  out[18] = song.RestartPosition;
  out[19] = static_cast<uint8_t>(song.FrameRate & 0xFF);

  for (int i = 1; i <= kInstrumentCount; ++i) {
    if (instrumentUsed[static_cast<size_t>(i)]) {
      const Instrument& instrument = song.InstrumentNumber(i);
      out.insert(out.end(), instrument.bytes.begin(), instrument.bytes.end());
    }
  }
  // Reserves the order table before any pattern is appended, so that out.size() below is already
  // the pattern's final file offset.
  out.resize(orderTable + 2 * static_cast<size_t>(length), 0);

  std::array<size_t, kMaxPatterns> start{};
  for (int p = 0; p < kMaxPatterns; ++p) {
    if (!patternUsed[static_cast<size_t>(p)]) continue;
    start[static_cast<size_t>(newPattern[static_cast<size_t>(p)])] = out.size();
    const Pattern& pattern = patternAt(p);
    std::array<uint8_t, kChannels> last{};
    for (int row = 0; row < kRows; ++row) {
      for (int k = 0; k < kChannels; ++k) {
        if (!channelOn[static_cast<size_t>(k)]) continue;
        const Fields f = Take(pattern.At(row, k));
        uint8_t s = newInstrument[f.instrument];
        if (s != 0) {
          // Only a cell with a note may drop a repeated instrument. Instrument 4 with a note,
          // again with a note, then without one is written as 4, 0, 4.
          if (s == last[static_cast<size_t>(k)] && f.note != 0) {
            s = 0;
          } else {
            last[static_cast<size_t>(k)] = s;
          }
        }
        PackCell(out, f.note, s, f.effect, f.parameter);
      }
    }
  }

  // Checked before any pattern offset is written, since within this limit each one fits its 16-bit
  // entry.
  if (out.size() > kCompressedBufferSize) {
    CompressedWriteResult refused = CompressedWriteResult::Refused(
        FormatStatus::TooLarge, "the compressed song would be " + std::to_string(out.size()) +
                                    " bytes, more than the 65527 a compressed file can hold");
    refused.contents.size = out.size();
    return refused;
  }
  CompressedWriteResult result;
  result.contents.size = out.size();
  for (int pos = 0; pos < length; ++pos) {
    const int p = song.OrderList[static_cast<size_t>(pos)];
    PutLe16(out, orderTable + 2 * static_cast<size_t>(pos), start[static_cast<size_t>(newPattern[static_cast<size_t>(p)])]);
  }
  // Copies position 0's entry byte by byte, so it has to follow the loop that fills the table.
  out[kFirstPatternField] = out[orderTable];
  out[kFirstPatternField + 1] = out[orderTable + 1];
  result.contents.bytes = std::move(out);
  return result;
}

}  // namespace fennick::song
