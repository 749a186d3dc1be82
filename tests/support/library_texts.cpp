// Collecting the song library's refusals and mends.
#include "support/library_texts.h"
#include "support/file_bytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "replay/replay_fixture.h"
#include "shell/module_load.h"
#include "song/compressed_file.h"
#include "song/instrument_file.h"
#include "song/module_file.h"
#include "support/temp_dir.h"

namespace fennick::testing {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;


// Leaves `refused` and `reasons` at their defaults. SongLibraryTexts fills them in once the loader
// has run.
LibraryText FromBytes(std::string what, FileKind kind, Bytes bytes) {
  LibraryText c;
  c.what = std::move(what);
  c.kind = kind;
  c.bytes = std::move(bytes);
  return c;
}

// `bytes` stays empty here, because PlaceFile looks at `special` first and writes bytes only when
// it is empty.
LibraryText Special(std::string what, FileKind kind, std::string special) {
  LibraryText c;
  c.what = std::move(what);
  c.kind = kind;
  c.special = std::move(special);
  return c;
}

// A song that needs every mend a load makes: song length 0, an order naming a pattern the file
// lacks, a cell out of range, a frame rate the timer cannot take.
Bytes SongToMend() {
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  s.Patterns[0].At(5, 3).note = 40;
  // Pattern 0 is the only one stored, so order entry 12 points at nothing.
  s.OrderList[0] = 12;
  s.FrameRate = 5;
  Bytes bytes = song::WriteModule(s);
  // The length is zeroed in the written bytes, not in the song, so WriteModule never sees it.
  bytes[1099] = 0;  // song length
  return bytes;
}

// 20 bytes of title and 31 sample headers of 30 bytes make 950, where the song length stands. One
// more byte, 128 orders from 952 and the 4-byte signature at 1080 end at 1084.
constexpr size_t kModHeader = 1084;  // sample headers, song length, order list, signature

// `patterns` counts blocks of 1024 bytes, the size of a four-channel pattern: 64 rows of 4 cells
// of 4 bytes. An 8CHN pattern needs two such blocks. `signature` must have at least four
// characters, since four are copied whatever its length.
Bytes Mod(const char* signature, uint8_t songLength, uint8_t firstOrder, size_t patterns) {
  Bytes mod(kModHeader + patterns * 1024, 0);
  mod[950] = songLength;
  mod[952] = firstOrder;
  std::copy_n(signature, 4, mod.begin() + 1080);
  return mod;
}

// Song length 200, a period off the note table and a sample above 31.
Bytes ModToMend() {
  Bytes mod = Mod("M.K.", 200, 0, 1);
  const size_t cell = kModHeader;
  // A cell's first byte holds the sample's high nibble and the top of the period, its third byte
  // the sample's low nibble. Period 1000 is bytes 0x03 and 0xE8, and 0x10 in the third byte makes
  // this sample 1.
  mod[cell + 0] = 1000 >> 8, mod[cell + 1] = 1000 & 0xFF, mod[cell + 2] = 0x10;
  // The next channel's cell has an ordinary period, 428 (0x1AC). Its sample nibbles 2 and 8 give
  // 0x28, sample 40.
  mod[cell + 4] = 0x20 | (428 >> 8), mod[cell + 5] = 428 & 0xFF, mod[cell + 6] = 0x80;
  return mod;
}

// A plain song with `tail` after its last pattern, where the names block would be.
Bytes SongWithTail(const std::string& tail) {
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  Bytes bytes = song::WriteModule(s);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// `size` must be at least 4, as the signature is written unchecked. The name starts at byte 4,
// repeats the alphabet after 26 letters and stops at the end of the file; the bytes after it stay
// zero.
Bytes Sbi(size_t size, size_t nameLength) {
  Bytes sbi(size, 0);
  sbi[0] = 'S', sbi[1] = 'B', sbi[2] = 'I', sbi[3] = 0x1A;
  for (size_t i = 0; i < nameLength && 4 + i < size; ++i) sbi[4 + i] = static_cast<uint8_t>('a' + i % 26);
  return sbi;
}

// Eleven zero bytes, the name's length at byte 11, then blanks. `size` must be at least 12. The
// length is written as given, so it may claim more name than the file has: 27 bytes leave 15 after
// the length byte, fewer than a length of 20.
Bytes OwnInstrument(size_t size, uint8_t nameLength) {
  Bytes bytes(size, ' ');
  std::fill_n(bytes.begin(), 11, uint8_t{0});
  bytes[11] = nameLength;
  return bytes;
}

std::vector<LibraryText> Cases() {
  std::vector<LibraryText> cases;
  // This directory must exist, since the iterator throws otherwise. Its order is unspecified, so a
  // case's number can differ between machines.
  for (const auto& entry : fs::directory_iterator(fs::path(FENNICK_TEST_DATA_DIR) / "bad_modules")) {
    cases.push_back(FromBytes("bad module " + entry.path().filename().string(), FileKind::Song, ReadBytes(entry.path())));
  }
  cases.push_back(FromBytes("song to mend", FileKind::Song, SongToMend()));
  cases.push_back(FromBytes("bytes after the last pattern", FileKind::Song, SongWithTail("0123456789")));
  cases.push_back(FromBytes("a names block cut short", FileKind::Song, SongWithTail("FnKn" + std::string(5, ' '))));
  cases.push_back(FromBytes("bytes after the names block", FileKind::Song, SongWithTail("FnKn" + std::string(34 + 3, ' '))));
  cases.push_back(Special("missing song", FileKind::Song, "missing"));
  cases.push_back(Special("a directory as a song", FileKind::Song, "directory"));
  cases.push_back(Special("a FIFO as a song", FileKind::Song, "fifo"));
  if (fs::exists("/dev/zero")) cases.push_back(Special("/dev/zero as a song", FileKind::Song, "/dev/zero"));

  cases.push_back(FromBytes("MOD shorter than its header", FileKind::Mod, Bytes(100, 0)));
  cases.push_back(FromBytes("MOD of unknown signature", FileKind::Mod, Mod("XYZW", 1, 0, 1)));
  cases.push_back(FromBytes("MOD of song length 0", FileKind::Mod, Mod("M.K.", 0, 0, 1)));
  // Order 3 calls for patterns 0 to 3 of 2048 bytes each, 8192 in all, and the file has 1024.
  cases.push_back(FromBytes("MOD cut short", FileKind::Mod, Mod("8CHN", 1, 3, 1)));
  cases.push_back(FromBytes("MOD to mend", FileKind::Mod, ModToMend()));
  cases.push_back(FromBytes("FLT8 naming an odd pattern", FileKind::Mod, Mod("FLT8", 1, 1, 2)));
  // An FLT8 pattern is a pair of four-channel blocks, so order 2 needs blocks 2 and 3, and only
  // block 0 is present.
  cases.push_back(FromBytes("FLT8 cut short", FileKind::Mod, Mod("FLT8", 1, 2, 1)));
  cases.push_back(Special("missing MOD", FileKind::Mod, "missing"));
  const fs::path corpus = fs::path(FENNICK_SHARED_DIR) / "mod-corpus" / "bad";
  // Unlike the test data above, the corpus may be absent; its cases are then left out.
  if (fs::is_directory(corpus)) {
    for (const auto& entry : fs::directory_iterator(corpus)) {
      if (entry.path().extension() == ".tsv") continue;
      // SongLibraryTexts recognises corpus cases by the "corpus " prefix, so change it in both
      // places together.
      cases.push_back(FromBytes("corpus " + entry.path().filename().string(), FileKind::Mod, ReadBytes(entry.path())));
    }
  }

  cases.push_back(FromBytes("instrument file too short", FileKind::Instrument, OwnInstrument(26, 4)));
  cases.push_back(FromBytes("SBI file too short", FileKind::Instrument, Sbi(40, 8)));
  cases.push_back(FromBytes("instrument name too long", FileKind::Instrument, OwnInstrument(27, 20)));
  cases.push_back(FromBytes("instrument file too long, its name too", FileKind::Instrument, OwnInstrument(40, 200)));
  cases.push_back(FromBytes("SBI name too long", FileKind::Instrument, Sbi(52, 30)));
  return cases;
}

}  // namespace

std::string PlaceFile(const LibraryText& c, const std::string& path) {
  if (c.special == "missing") return path;
  if (c.special == "directory") {
    fs::create_directories(path);
    return path;
  }
  if (c.special == "fifo") {
    ::mkfifo(path.c_str(), 0644);
    return path;
  }
  // Any other special is itself the path to load; nothing is created at `path`.
  if (!c.special.empty()) return c.special;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
  return path;
}

std::vector<LibraryText> SongLibraryTexts() {
  ReplayFixture f;
  TempDir dir("texts");
  std::vector<LibraryText> said;
  std::set<std::vector<std::string>> seen;  // the corpus repeats some texts exactly
  int n = 0;
  for (LibraryText c : Cases()) {
    // The counter gives each case a path of its own, so "missing" never finds a file left by an
    // earlier case.
    const std::string path = PlaceFile(c, dir / ("case" + std::to_string(n++)));
    shell::LoadFailure failure;
    std::vector<std::string> mended;
    bool ok = true;
    if (c.kind == FileKind::Song) {
      ok = shell::LoadModuleFile(f.t, path, failure, &mended);
    } else if (c.kind == FileKind::Mod) {
      ok = shell::ImportModFile(f.t, path, failure, &mended);
    } else {
      // Instruments are read from the bytes in memory, not from the file just placed, so a special
      // instrument case would reach the reader as empty input.
      const song::InstrumentReadResult read = song::ReadInstrumentFile(c.bytes);
      ok = read.Ok();
      failure.reason = read.reason;
      mended = read.contents.warnings;
    }
    c.refused = !ok;
    // A refusal gives exactly one reason; a successful load gives its mends, perhaps none.
    c.reasons = ok ? mended : std::vector<std::string>{failure.reason};
    // A corpus file the library takes as it is, or says what another said, adds nothing; a case
    // made here stays even without a text, so that a test sees it lost its text.
    const bool corpus = c.what.rfind("corpus ", 0) == 0;
    // Only corpus cases enter `seen`, so a corpus file that repeats the text of a case made here
    // is still kept the first time.
    if (corpus && (c.reasons.empty() || !seen.insert(c.reasons).second)) continue;
    said.push_back(std::move(c));
  }
  return said;
}

std::string CompressedRefusal() {
  song::Song s;
  // Forty different patterns with an effect in every cell: far more than the form holds.
  for (int p = 0; p < 40; ++p) {
    s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 9; ++c) s.Patterns[p].At(row, c) = song::PatternCell{13, 1, 3, 1, static_cast<uint8_t>(p % 16)};
    }
    // Each pattern is played once, so the order list and the song length of 40 cover all of them.
    s.OrderList[static_cast<size_t>(p)] = static_cast<uint8_t>(p);
  }
  s.Patterns.PatternCount = 40;
  s.SongLength = 40;
  return song::WriteCompressed(s).reason;
}

}  // namespace fennick::testing
