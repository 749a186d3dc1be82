// Amiga MOD import: the header checks, the cell conversion and the move into the song.
#include "song/mod_import.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "song/byte_reader.h"

namespace fennick::song {

namespace {

// Reads the patterns and order list of an Amiga MOD into a separate AmigaModContents, then moves
// them into a song. ReadAmigaMod identifies the signature, takes length and orders, derives the
// number of patterns and checks the file size once before ReadRows and ConvertCell translate the
// cells. A single CellCounts collects oddities along the way, and AddWarnings words them at the
// end. ImportAmigaMod applies the contents only after a successful read, so a refused file leaves
// the song untouched.
constexpr size_t kSongLengthOffset = 950;
constexpr size_t kOrderOffset = 952;
constexpr size_t kSignatureOffset = 1080;
constexpr size_t kCellBytes = 4;
constexpr int kFlt8HalfChannels = 4;
static_assert(kOrderOffset + kModOrderPositions == kSignatureOffset);
static_assert(kSignatureOffset + 4 == kModHeaderSize);

// Periods of notes 1..36; index 0 is unused.
constexpr std::array<uint16_t, kNoteCount + 1> kPeriods = {
    0,   856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302,
    285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

constexpr uint8_t kExtendedEffect = 0xE;
constexpr uint8_t kSetVolumeEffect = 0xC;

// How the file's patterns lie: each stored pattern holds all channels row by row, or (FLT8) an
// 8-channel pattern is two stored 4-channel patterns, channels 1-4 then 5-8.
enum class PatternLayout : uint8_t { Rows, Flt8Halves };

// The fifth character of `text` is the literal's terminating zero; only the first four are
// compared with the file.
struct Signature {
  char text[5];
  int channels;
  PatternLayout layout;
};
constexpr Signature kSignatures[] = {{"M.K.", 4, PatternLayout::Rows},
                                     {"FLT4", 4, PatternLayout::Rows},
                                     {"8CHN", 8, PatternLayout::Rows},
                                     {"FLT8", 8, PatternLayout::Flt8Halves}};

// The caller must pass at least four bytes, as memcmp does not look at the span's size. The result
// points into the constant table, or is null for an unknown signature.
const Signature* FindSignature(std::span<const uint8_t> text) {
  for (const Signature& k : kSignatures) {
    if (std::memcmp(text.data(), k.text, 4) == 0) return &k;
  }
  return nullptr;
}

AmigaModReadResult Fail(FormatStatus status, std::string reason) {
  return AmigaModReadResult::Refused(status, std::move(reason));
}

// Totals over the whole file, so that each kind of oddity gives one warning however many cells
// have it.
struct CellCounts {
  int unknownPeriods = 0;
  int highSamples = 0;
  int oddFlt8Entries = 0;
};

// Bytes 01h ACh 2Ch 40h give period 256 + 172 = 428, which is note 13, sample 2 and effect Ch.
// Volume 40h is 64, scaled to 96 and capped at 64, so the parameter is stored as nibbles 4 and 0.
PatternCell ConvertCell(std::span<const uint8_t> b, CellCounts& counts) {
  PatternCell cell;
  const auto period = static_cast<uint16_t>((b[0] & 0x0F) * 256 + b[1]);
  // The high nibble stays where it is in b0 and the low one comes from the top of b2: 10h and 2Ch
  // give sample 18.
  const auto sample = static_cast<uint8_t>((b[0] & 0xF0) | (b[2] >> 4));
  // Only an exact match counts, so period 427 is reported as unknown. The search skips index 0,
  // and an empty cell's period 0 therefore reaches neither branch.
  const auto* hit = std::find(kPeriods.begin() + 1, kPeriods.end(), period);
  if (hit != kPeriods.end()) {
    cell.note = static_cast<uint8_t>(hit - kPeriods.begin());
  } else if (period != 0) {
    ++counts.unknownPeriods;
  }
  if (sample <= kInstrumentCount) {
    cell.instrument = sample;
  } else {
    ++counts.highSamples;
  }
  cell.effect = static_cast<uint8_t>(b[2] & 0x0F);
  uint8_t parameter = b[3];
  if (cell.effect == kExtendedEffect) {
    cell.effect = 0;
    parameter = 0;
  } else if (cell.effect == kSetVolumeEffect) {
    // The MOD's volume 0..64 on the scale the set-volume effect plays here.
    parameter = static_cast<uint8_t>(std::min(parameter * 15 / 10, 64));
  }
  cell.paramHigh = static_cast<uint8_t>(parameter >> 4);
  cell.paramLow = static_cast<uint8_t>(parameter & 0x0F);
  return cell;
}

// Channels [first, first + count) of 64 rows, cell after cell. The caller has checked the file
// holds them.
void ReadRows(ByteReader& in, Pattern& pattern, int first, int count, CellCounts& counts) {
  // Cells are taken from wherever the reader stands, and it is left just behind the block, so
  // successive calls read successive blocks.
  for (int row = 0; row < kRows; ++row) {
    for (int k = first; k < first + count; ++k) {
      if (const auto cell = in.Take(kCellBytes)) pattern.At(row, k) = ConvertCell(*cell, counts);
    }
  }
}

// Takes the length byte as stored, because c.songLength is already capped and could no longer show
// that it was too large. Must run after the last cell is converted, when the counts are complete.
void AddWarnings(AmigaModContents& c, uint8_t storedSongLength, const CellCounts& counts) {
  if (storedSongLength > kModOrderPositions) {
    c.warnings.push_back("song length " + std::to_string(storedSongLength) + " taken as 128");
  }
  if (counts.oddFlt8Entries > 0) {
    c.warnings.push_back(std::to_string(counts.oddFlt8Entries) +
                         (counts.oddFlt8Entries == 1 ? " order entry is odd; it plays" : " order entries are odd; each plays") +
                         " the FLT8 pattern pair it falls in");
  }
  if (counts.unknownPeriods > 0) {
    c.warnings.push_back(std::to_string(counts.unknownPeriods) +
                         (counts.unknownPeriods == 1 ? " note has a period" : " notes have periods") +
                         " outside the note table and " + (counts.unknownPeriods == 1 ? "is" : "are") +
                         " left out");
  }
  if (counts.highSamples > 0) {
    c.warnings.push_back(std::to_string(counts.highSamples) +
                         (counts.highSamples == 1 ? " cell names a sample" : " cells name samples") +
                         " above 31; the instrument is left out");
  }
}

}  // namespace

AmigaModReadResult ReadAmigaMod(std::span<const uint8_t> bytes) {
  ByteReader in(bytes);
  // This check is what lets the code below dereference Take(4) and ignore the results of Seek and
  // Read: every header field lies within these 1084 bytes.
  if (bytes.size() < kModHeaderSize) {
    return Fail(FormatStatus::NotThisFormat,
                "not an Amiga MOD: the file has " + ByteCount(bytes.size()) + ", the header alone needs 1084");
  }
  AmigaModReadResult result;
  AmigaModContents& c = result.contents;
  in.Seek(kSignatureOffset);
  const Signature* signature = FindSignature(*in.Take(4));
  if (signature == nullptr) return Fail(FormatStatus::NotThisFormat, kBadModFormat);
  c.channels = signature->channels;
  const bool halves = signature->layout == PatternLayout::Flt8Halves;

  uint8_t storedSongLength = 0;
  in.Seek(kSongLengthOffset);
  in.ReadByte(storedSongLength);
  // A zero length is refused, while one above 128 is merely capped and reported later.
  if (storedSongLength == 0) return Fail(FormatStatus::Damaged, "damaged Amiga MOD: its song length is 0");
  c.songLength = static_cast<uint8_t>(std::min<size_t>(storedSongLength, kModOrderPositions));
  in.Seek(kOrderOffset);
  in.Read(c.orders.data(), c.orders.size());

  CellCounts counts;
  // Odd entries are counted before the division, which loses that bit: 6 and 7 both become 3. The
  // count covers only the positions played, but all 128 entries are halved.
  if (halves) {
    // The entries name 4-channel patterns; pattern k is the pair 2k, 2k + 1.
    for (int pos = 0; pos < c.songLength; ++pos) counts.oddFlt8Entries += c.orders[static_cast<size_t>(pos)] & 1;
    for (uint8_t& entry : c.orders) entry = static_cast<uint8_t>(entry / 2);
  }
  // Only positions within the song length count, so a higher number in the unused tail does not
  // demand more data. Orders 0, 2, 1 with length 3 need 3 patterns; with 4 channels that is 1084 +
  // 3 x 1024 = 4156 bytes.
  const int patternCount = 1 + *std::max_element(c.orders.begin(), c.orders.begin() + c.songLength);
  // An 8-channel pattern takes as many bytes as a pair of 4-channel ones.
  const size_t patternBytes = kRows * kCellBytes * static_cast<size_t>(c.channels);
  const size_t needed = kModHeaderSize + patternBytes * static_cast<size_t>(patternCount);
  // Extra bytes are accepted, since sample data normally follows the patterns.
  if (bytes.size() < needed) {
    return Fail(FormatStatus::Damaged, "damaged Amiga MOD: cut short, its " + std::to_string(patternCount) +
                                           (patternCount == 1 ? " pattern needs " : " patterns need ") +
                                           ByteCount(needed) + ", the file has " + ByteCount(bytes.size()));
  }

  // Running out of memory here becomes an ordinary refusal, and the patterns converted so far are
  // freed with `result`.
  try {
    c.patterns.reserve(static_cast<size_t>(patternCount));
    in.Seek(kModHeaderSize);
    for (int p = 0; p < patternCount; ++p) {
      auto pattern = std::make_unique<Pattern>();
      if (halves) {
        // The two halves lie one after the other, so the second call relies on the position the
        // first one left.
        ReadRows(in, *pattern, 0, kFlt8HalfChannels, counts);
        ReadRows(in, *pattern, kFlt8HalfChannels, kFlt8HalfChannels, counts);
      } else {
        ReadRows(in, *pattern, 0, c.channels, counts);
      }
      c.patterns.push_back(std::move(pattern));
    }
  } catch (const std::bad_alloc&) {
    return Fail(FormatStatus::CannotRead, "not enough memory for the MOD's patterns");
  }
  AddWarnings(c, storedSongLength, counts);
  return result;
}

// Takes the patterns out of `c` and leaves its list empty. The old patterns are released first, so
// none of them survives in a slot above the new count. Order entries past the song length are
// copied too, and may name a pattern that was not read.
void ApplyAmigaMod(AmigaModContents&& c, Song& song) {
  song.Patterns.ReleaseAll();
  for (size_t p = 0; p < c.patterns.size(); ++p) song.Patterns.slots[p] = std::move(c.patterns[p]);
  // Sixteen bits are needed because order entry 255 makes 256 patterns.
  song.Patterns.PatternCount = static_cast<uint16_t>(c.patterns.size());
  c.patterns.clear();
  song.SongLength = c.songLength;
  std::copy(c.orders.begin(), c.orders.end(), song.OrderList.begin());
}

AmigaModImport ImportAmigaMod(std::span<const uint8_t> bytes, Song& song) {
  AmigaModReadResult r = ReadAmigaMod(bytes);
  if (!r.Ok()) return AmigaModImport::Refused(r.status, std::move(r.reason));
  AmigaModImport outcome;
  // The channel count and warnings are taken out before ApplyAmigaMod consumes the rest of the
  // contents.
  outcome.contents = {r.contents.channels, std::move(r.contents.warnings)};
  ApplyAmigaMod(std::move(r.contents), song);
  return outcome;
}

}  // namespace fennick::song
