// Module file layouts: a byte reader over the file image, the three read layouts with their
// checks and mending, and the version 1 writer.
#include "song/module_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "song/byte_reader.h"

namespace fennick::song {

namespace {

// Turns a byte span into checked ModuleContents, puts such contents into a Song, and turns a Song
// back into bytes. A read picks the layout from the leading bytes, then takes instruments, names,
// header fields and patterns in stored order through one ByteReader; each helper carries on where
// the one before it stopped, so their order is the file's order. Whatever can refuse a file
// happens before ApplyModule touches the song, which is how LoadModule leaves the song alone on a
// refusal. WriteModule has to append its fields in the same order as the version 1 read takes
// them.
constexpr char kSignature[4] = {'F', 'n', 'K', 't'};
constexpr uint8_t kNamesTag[4] = {'F', 'n', 'K', 'n'};
constexpr size_t kHeaderlessGroups = 16;
constexpr size_t kHeaderlessNameBlock = 256;
// The header sizes are summed from their parts, so a changed record size stops the build instead
// of shifting the later fields. Version 1: 5 + 31 x 11 + 496 + 255 + 6 = 1103.
static_assert(4 + 1 + 31 * sizeof(Instrument) + 496 + kStoredOrderPositions + 2 + 1 + 1 + 2 == kModuleHeaderSize);
static_assert(4 + 1 + 15 * sizeof(Instrument) + 256 + kStoredOrderPositions + 2 + 1 + 1 + 2 == kVersion0HeaderSize);
// 16 x (11 + 256) + 255 + 4 = 4531; the last part is 4 rather than 6 because this layout has no
// frame rate.
static_assert(kHeaderlessGroups * (sizeof(Instrument) + kHeaderlessNameBlock) + kStoredOrderPositions + 2 + 1 + 1 ==
              kHeaderlessHeaderSize);

struct Layout {
  ModuleLayout layout;
  const char* name;
  size_t headerSize;
};

ModuleReadResult Fail(FormatStatus status, std::string reason) {
  return ModuleReadResult::Refused(status, std::move(reason));
}

// Refuses in the words of the layout: a file with the signature is a damaged song file; one
// without it may simply not be a song file at all.
ModuleReadResult Refuse(const Layout& l, const std::string& what) {
  if (l.layout == ModuleLayout::Headerless) {
    return Fail(FormatStatus::NotThisFormat, "not a song file (no \"FnKt\" signature; as the old layout: " + what + ")");
  }
  // Short enough to stand beside a file name on the message line.
  return Fail(FormatStatus::Damaged, "damaged: " + what);
}

bool ReadHeaderFields(ByteReader& in, ModuleContents& c) {
  return in.Read(c.orders.data(), c.orders.size()) && in.ReadLe16(c.storedPatternCount) &&
         in.ReadByte(c.songLength) && in.ReadByte(c.restartPosition) &&
         (!c.hasFrameRate || in.ReadLe16(c.frameRate));
}

bool ReadInstrumentsAndNames(ByteReader& in, ModuleContents& c) {
  if (c.layout == ModuleLayout::Headerless) {
    // Every group's name block lands on the same first 256 bytes of the name array, so the last
    // one stands.
    for (size_t i = 0; i < kHeaderlessGroups; ++i) {
      if (!in.Read(c.instruments[i].bytes.data(), sizeof(Instrument))) return false;
      if (!in.Read(c.names.data(), kHeaderlessNameBlock)) return false;
    }
    return true;
  }
  for (int i = 0; i < c.instrumentCount; ++i) {
    if (!in.Read(c.instruments[static_cast<size_t>(i)].bytes.data(), sizeof(Instrument))) return false;
  }
  return in.Read(c.names.data(), c.nameBytes);
}

// The stored song length comes in separately because c.songLength has already been raised by the
// time this runs.
void AddMendingWarnings(ModuleContents& c, uint8_t storedSongLength, int highestNamed, int cellsOutOfRange) {
  if (storedSongLength == 0) c.warnings.push_back("song length 0 raised to 1");
  // Patterns count from 0: a file with 3 patterns holds 0 to 2, so an order entry of 3 is already
  // beyond it.
  if (highestNamed >= c.storedPatternCount) {
    c.warnings.push_back("the order list names pattern " + std::to_string(highestNamed) + " but the file holds " +
                         std::to_string(c.storedPatternCount) + "; empty patterns added up to it");
  }
  if (cellsOutOfRange > 0) {
    // What the pattern view and the replay do with them: the view draws digits 16..31 as G..V
    // and anything beyond as ?, the replay takes a parameter's digits as they are.
    c.warnings.push_back(std::to_string(cellsOutOfRange) +
                         (cellsOutOfRange == 1 ? " cell holds" : " cells hold") +
                         " values out of range, kept as stored and shown as G..V or ?; a note above 36, an "
                         "instrument above 31 or an effect above F plays as none");
  }
}

// The version 1 file's names block after the last pattern: names 30 and 31 whole. Anything
// else there is left alone, with a note.
void ReadNamesBlock(ByteReader& in, ModuleContents& c) {
  const size_t after = in.Remaining();
  if (after == 0) return;
  // Only as many tag bytes are compared as are left. A file that ends in just "Fn" therefore
  // passes here and is reported below as a block cut short, not as foreign bytes.
  if (!in.Peeks(std::span<const uint8_t>(kNamesTag, std::min(after, sizeof kNamesTag)))) {
    c.warnings.push_back("the " + ByteCount(after) + " after the last pattern are no names block and are ignored");
    return;
  }
  if (after < kNamesBlockSize) {
    c.warnings.push_back("the names block is cut short (" + std::to_string(after) + " of " +
                         std::to_string(kNamesBlockSize) + " bytes) and is ignored");
    return;
  }
  // The results of these reads can be ignored: the size check above guarantees the 4 tag bytes and
  // both 17-byte names.
  in.Skip(sizeof kNamesTag);
  for (InstrumentName& name : c.lastNames) {
    in.ReadByte(name.length);
    in.Read(name.characters.data(), name.characters.size());
  }
  c.hasLastNames = true;
  if (in.Remaining() > 0) {
    c.warnings.push_back("the " + ByteCount(in.Remaining()) + " after the names block are ignored");
  }
}

void TakeUsableFrameRate(ModuleContents& c) {
  const uint16_t stored = c.frameRate;
  const uint16_t usable = UsableFrameRate(stored);
  // Without the hasFrameRate test a headerless file's frameRate of 0 would be raised to 19 and
  // noted, though the file stores none. Stored rates of 10 and 200 become 19 and 100.
  if (!c.hasFrameRate || usable == stored) return;
  c.warnings.push_back("frame rate " + std::to_string(stored) + (usable > stored ? " raised to " : " lowered to ") +
                       std::to_string(usable) +
                       (usable > stored ? ", the slowest the timer takes" : ", the fastest the tracker plays"));
  c.frameRate = usable;
}

}  // namespace

ModuleReadResult ReadModule(std::span<const uint8_t> bytes) {
  ModuleReadResult result;
  ModuleContents& c = result.contents;
  ByteReader in(bytes);

  // Headerless is what remains when no signature is found. The reader has not moved in that case,
  // so the first instrument is read from byte 0.
  Layout layout{ModuleLayout::Headerless, "layout without signature", kHeaderlessHeaderSize};
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kSignature, 4) == 0) {
    uint8_t skip[4];
    in.Read(skip, 4);
    uint8_t version = 0;
    if (!in.ReadByte(version)) {
      return Fail(FormatStatus::Damaged, "damaged: it ends before the version byte");
    }
    if (version == 1) {
      layout = {ModuleLayout::Version1, "version 1", kModuleHeaderSize};
    } else if (version == 0) {
      layout = {ModuleLayout::Version0, "version 0", kVersion0HeaderSize};
    } else {
      return Fail(FormatStatus::NotThisFormat,
                  "song file version " + std::to_string(version) + " cannot be read (only 0 and 1)");
    }
  }
  c.layout = layout.layout;
  // These values steer both read helpers, so they must be set before the first of them is called.
  switch (layout.layout) {
    case ModuleLayout::Version1: c.instrumentCount = 31; c.nameBytes = 496; c.hasFrameRate = true; break;
    case ModuleLayout::Version0: c.instrumentCount = 15; c.nameBytes = 256; c.hasFrameRate = true; break;
    case ModuleLayout::Headerless: c.instrumentCount = 16; c.nameBytes = kHeaderlessNameBlock; break;
  }

  if (!ReadInstrumentsAndNames(in, c) || !ReadHeaderFields(in, c)) {
    return Refuse(layout, "header needs " + ByteCount(layout.headerSize) + ", file has " + std::to_string(bytes.size()));
  }
  if (c.storedPatternCount == 0 || c.storedPatternCount > kMaxPatterns) {
    return Refuse(layout, "pattern count " + std::to_string(c.storedPatternCount) + ", must be 1 to 256");
  }
  // Checked once for all stored patterns, which lets the loop below ignore the result of Read. Two
  // patterns in version 1 need 1103 + 2 x 2880 = 6863 bytes.
  const size_t needed = layout.headerSize + kPatternBytes * c.storedPatternCount;
  if (bytes.size() < needed) {
    return Refuse(layout, std::to_string(c.storedPatternCount) + " patterns need " + ByteCount(needed) + ", file has " +
                              std::to_string(bytes.size()));
  }

  // Mending: SongLength 0 becomes 1, and every played order entry gets a pattern.
  const uint8_t storedSongLength = c.songLength;
  // Raised before the scan below, so that order position 0 counts as played and its pattern is
  // provided.
  if (c.songLength == 0) c.songLength = 1;
  int highestNamed = 0;
  // Only played positions are looked at; later entries may name patterns that do not exist. A song
  // length of at most 255 keeps the index inside the 255 stored orders.
  for (int pos = 0; pos < c.songLength; ++pos) highestNamed = std::max<int>(highestNamed, c.orders[static_cast<size_t>(pos)]);
  // With 3 stored patterns and a highest entry of 5 the total is 6, and patterns 3 to 5 are empty.
  // An entry is one byte, so the total never exceeds the 256 slots.
  const int total = std::max<int>(c.storedPatternCount, highestNamed + 1);

  int cellsOutOfRange = 0;
  try {
    c.patterns.reserve(static_cast<size_t>(total));
    for (int p = 0; p < total; ++p) {
      auto pattern = std::make_unique<Pattern>();
      if (p < c.storedPatternCount) {
        in.Read(pattern->Bytes(), kPatternBytes);
        for (const auto& cell : pattern->cells) cellsOutOfRange += CellInRange(cell) ? 0 : 1;
      }
      c.patterns.push_back(std::move(pattern));
    }
  } catch (const std::bad_alloc&) {
    return Fail(FormatStatus::CannotRead, "not enough memory for the patterns");
  }
  AddMendingWarnings(c, storedSongLength, highestNamed, cellsOutOfRange);
  // The reader now stands right after the last stored pattern, as the added empty ones consumed no
  // bytes.
  if (c.layout == ModuleLayout::Version1) ReadNamesBlock(in, c);
  TakeUsableFrameRate(c);
  return result;
}

void ApplyModule(ModuleContents&& c, Song& song) {
  song.Patterns.ReleaseAll();
  for (int i = 0; i < c.instrumentCount; ++i) {
    song.Instruments[static_cast<size_t>(i)] = c.instruments[static_cast<size_t>(i)];
  }
  // The prefix ends inside a name: 496 bytes are 29 names of 17 and 3 bytes of name 30, 256 bytes
  // are 15 names and the length byte of name 16.
  std::memcpy(song.InstrumentNames.data(), c.names.data(), c.nameBytes);
  // Must follow the copy above, which writes the first 3 bytes of name 30.
  if (c.hasLastNames) {
    song.NameNumber(30) = c.lastNames[0];
    song.NameNumber(31) = c.lastNames[1];
  }
  std::copy(c.orders.begin(), c.orders.end(), song.OrderList.begin());
  song.SongLength = c.songLength;
  song.RestartPosition = c.restartPosition;
  if (c.hasFrameRate) song.FrameRate = c.frameRate;
  // ReleaseAll has emptied the slots, so those past the new patterns stay null, and the count set
  // next matches the filled ones.
  for (size_t p = 0; p < c.patterns.size(); ++p) song.Patterns.slots[p] = std::move(c.patterns[p]);
  song.Patterns.PatternCount = static_cast<uint16_t>(c.patterns.size());
  c.patterns.clear();
}

FormatResult<ModuleLoaded> LoadModule(std::span<const uint8_t> bytes, Song& song) {
  ModuleReadResult r = ReadModule(bytes);
  if (!r.Ok()) return FormatResult<ModuleLoaded>::Refused(r.status, std::move(r.reason));
  FormatResult<ModuleLoaded> loaded;
  // The warnings are moved out before the contents are handed to ApplyModule, which does not pass
  // them on.
  loaded.contents = {r.contents.hasFrameRate, std::move(r.contents.warnings)};
  ApplyModule(std::move(r.contents), song);
  return loaded;
}

namespace {
void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}
void AppendLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
}  // namespace

std::vector<uint8_t> WriteModule(const Song& song) {
  std::vector<uint8_t> out;
  // Room for the largest outcome; the names block is counted even when it is not written.
  out.reserve(kModuleHeaderSize + kPatternBytes * song.PatternCount() + kNamesBlockSize);
  Append(out, kSignature, 4);
  out.push_back(1);
  for (const auto& instrument : song.Instruments) Append(out, instrument.bytes.data(), 11);
  // The name field holds 496 bytes of the 527-byte name array: names 1..29 whole, then the
  // length byte and first two characters of name 30.
  Append(out, song.InstrumentNames.data(), 496);
  Append(out, song.OrderList.data(), kStoredOrderPositions);
  AppendLe16(out, song.PatternCount());
  out.push_back(song.SongLength);
  out.push_back(song.RestartPosition);
  AppendLe16(out, song.FrameRate);
  // Each slot below PatternCount must hold a pattern, because the store's index operator
  // dereferences it unchecked.
  for (int p = 0; p < song.PatternCount(); ++p) Append(out, song.Patterns[p].Bytes(), kPatternBytes);
  if (NeedsNamesBlock(song)) {
    Append(out, kNamesTag, sizeof kNamesTag);
    Append(out, &song.NameNumber(30), sizeof(InstrumentName));
    Append(out, &song.NameNumber(31), sizeof(InstrumentName));
  }
  return out;
}

bool NeedsNamesBlock(const Song& song) {
  const auto blankFrom = [](const InstrumentName& name, size_t first) {
    // The length byte can be above 16 in a loaded file, so it is limited to the array. Characters
    // past the length do not count: "Hi" as name 30 needs no block, "Bass" does because of its
    // third character.
    const size_t length = std::min<size_t>(name.length, name.characters.size());
    for (size_t i = first; i < length; ++i) {
      if (name.characters[i] != ' ') return false;
    }
    return true;
  };
  // The header keeps name 30's length byte and its first two characters.
  return !blankFrom(song.NameNumber(30), 2) || !blankFrom(song.NameNumber(31), 0);
}

}  // namespace fennick::song
