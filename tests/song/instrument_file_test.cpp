// Instrument files: our 27-byte layout, the SBI layout, which one a file is read as, what a load
// mends, refusals, and the round trips between the two.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "song/instrument_file.h"

namespace fennick {
namespace {

using song::InstrumentFileFormat;
using song::FormatStatus;
using Bytes = std::vector<uint8_t>;

// The length is set apart from the text, so a test can pair any length with any characters. Text
// shorter than the sixteen places leaves the rest at their default; text longer than that would be
// copied past the array.
song::InstrumentName Name(std::string_view text, uint8_t length = 16) {
  song::InstrumentName n;
  n.length = length;
  std::copy(text.begin(), text.end(), n.characters.begin());
  return n;
}

// All eleven bytes differ, so two registers swapped by a reader or writer can't compare equal.
const song::Instrument kSample{{0x31, 0x21, 0xA2, 0xF3, 0x74, 0x15, 0x86, 0x05, 0x02, 0x4B, 0xC0}};

TEST(InstrumentFile, OurFileIsTheElevenBytesTheLengthAndFifteenCharacters) {
  const Bytes file = song::WriteInstrumentFile(song::DefaultInstrument, song::InstrumentName{});
  Bytes expected{0x01, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x3F, 0x3F, 0x10};
  // A default name is written as length 16 (10h) and blanks: 11 + 1 + 15 = 27 bytes.
  expected.insert(expected.end(), 15, 0x20);
  EXPECT_EQ(file, expected);

  const Bytes four = song::WriteInstrumentFile(kSample, Name("Bass            "));
  ASSERT_EQ(four.size(), 27u);
  EXPECT_EQ(four[11], 16);
  // The name has sixteen characters but the file has room for fifteen, so the last is dropped
  // while the length byte still says 16.
  EXPECT_EQ(std::string(four.begin() + 12, four.end()), "Bass           ");
}

TEST(InstrumentFile, OurFileLoadsWithTheSixteenthCharacterBlank) {
  Bytes file(kSample.bytes.begin(), kSample.bytes.end());
  file.push_back(16);
  const std::string chars = "Fifteen letters";
  file.insert(file.end(), chars.begin(), chars.end());
  const song::InstrumentReadResult r = song::ReadInstrumentFile(file);
  ASSERT_TRUE(r.Ok()) << r.reason;
  EXPECT_EQ(r.contents.format, InstrumentFileFormat::Own);
  EXPECT_EQ(r.contents.instrument, kSample);
  EXPECT_EQ(r.contents.name, Name("Fifteen letters "));
  // Length 16 with only fifteen stored characters is the normal case, so it brings no warning.
  EXPECT_TRUE(r.contents.warnings.empty());
}

// Byte 11 and the size decide everything our loader mends.
TEST(InstrumentFile, OurLoadMendsALongLengthAndIgnoresTrailingBytes) {
  struct Case {
    uint8_t lengthByte;
    size_t extraBytes;
    uint8_t length;
    size_t warnings;
  };
  // Each fault adds its own warning: 17 is cut to 16 for one, a single trailing byte is another,
  // and 200 with 100 extra bytes gives both.
  for (const Case c : {Case{0, 0, 0, 0}, Case{16, 0, 16, 0}, Case{17, 0, 16, 1}, Case{255, 0, 16, 1},
                       Case{5, 1, 5, 1}, Case{200, 100, 16, 2}}) {
    Bytes file = song::WriteInstrumentFile(kSample, Name("ABCDEFGHIJKLMNOP"));
    // The byte is patched after writing, so the loader meets lengths straight from the file.
    file[11] = c.lengthByte;
    file.insert(file.end(), c.extraBytes, 0xEE);
    const song::InstrumentReadResult r = song::ReadInstrumentFile(file);
    ASSERT_TRUE(r.Ok()) << r.reason;
    EXPECT_EQ(r.contents.instrument, kSample);
    EXPECT_EQ(r.contents.name.length, c.length) << int{c.lengthByte};
    // The length doesn't blank the characters behind it: even with length 0 the fifteenth is still
    // O. The sixteenth, P, was never stored and comes back blank.
    EXPECT_EQ(r.contents.name.characters[14], 'O');
    EXPECT_EQ(r.contents.name.characters[15], ' ');
    EXPECT_EQ(r.contents.warnings.size(), c.warnings) << int{c.lengthByte} << " + " << c.extraBytes;
  }
}

// Builds the full 52 bytes without the writer under test, then cuts or extends them to the size
// asked for. The name field is bytes 4 to 35, and its zero fill ends a shorter name.
Bytes HandMadeSbi(std::string_view name, size_t size = 52) {
  Bytes b(52, 0);
  std::memcpy(b.data(), "SBI\x1A", 4);
  std::copy(name.begin(), name.end(), b.begin() + 4);
  // 20h 23h 40h 43h 60h 63h 80h 83h E0h E3h C0h
  const uint8_t registers[11] = {0x21, 0xA2, 0x4B, 0xC0, 0xF3, 0x74, 0x15, 0x86, 0x05, 0x02, 0x31};
  // The registers take bytes 36 to 46. Against kSample's order, bytes 9 and 10 (4Bh, C0h) move up
  // to third and fourth place and byte 0 (31h) goes last.
  std::copy(std::begin(registers), std::end(registers), b.begin() + 36);
  b.resize(size, 0x99);
  return b;
}

TEST(InstrumentFile, AnSbiMadeByHandLoadsToItsRegistersAndName) {
  // 47 is the smallest size that still holds the last register, at offset 46. The five bytes after
  // it may be missing, and at 80 the 99h filler must not reach the result.
  for (size_t size : {52u, 47u, 51u, 80u}) {
    const song::InstrumentReadResult r = song::ReadInstrumentFile(HandMadeSbi("Organ", size));
    ASSERT_TRUE(r.Ok()) << size << ": " << r.reason;
    EXPECT_EQ(r.contents.format, InstrumentFileFormat::Sbi);
    EXPECT_EQ(r.contents.instrument, kSample) << size;
    EXPECT_EQ(r.contents.name, Name("Organ           ")) << size;
  }
  // These 26 characters fit the 32-byte field, so the cut to 16 happens on loading and is warned
  // about.
  const song::InstrumentReadResult cut = song::ReadInstrumentFile(HandMadeSbi("A long name of twenty-four"));
  ASSERT_TRUE(cut.Ok());
  EXPECT_EQ(cut.contents.name, Name("A long name of t"));
  EXPECT_EQ(cut.contents.warnings.size(), 1u);
  // A name field without a terminator is taken whole (and cut to 16).
  Bytes full = HandMadeSbi("");
  std::fill(full.begin() + 4, full.begin() + 36, 'x');
  EXPECT_EQ(song::ReadInstrumentFile(full).contents.name, Name("xxxxxxxxxxxxxxxx"));
}

TEST(InstrumentFile, ExactlyTwentySevenBytesAreOursEvenWithTheSbiSignature) {
  // Cut to 27 bytes, the image ends inside the name field, so there are no registers to read. The
  // size decides before the signature does, and the signature and name become instrument bytes.
  Bytes file = HandMadeSbi("Organ", 27);
  const song::InstrumentReadResult r = song::ReadInstrumentFile(file);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.contents.format, InstrumentFileFormat::Own);
  EXPECT_EQ(std::memcmp(r.contents.instrument.bytes.data(), "SBI\x1AOrgan", 9), 0);
}

TEST(InstrumentFile, ShortFilesAreRefusedWithTheirSize) {
  struct Case {
    Bytes file;
    const char* reasonHas;
  };
  // With the signature, 28 to 46 bytes are a cut SBI and are refused. Without it, 28 bytes would
  // load as our layout with one trailing byte.
  const Case cases[] = {
      {Bytes(26, 0x01), "26 bytes"},
      {Bytes{}, "0 bytes"},
      {HandMadeSbi("Organ", 46), "46 bytes"},
      {HandMadeSbi("Organ", 28), "28 bytes"},
      {Bytes{'S', 'B', 'I', 0x1A}, "4 bytes"},
  };
  for (const Case& c : cases) {
    const song::InstrumentReadResult r = song::ReadInstrumentFile(c.file);
    EXPECT_EQ(r.status, FormatStatus::Damaged) << c.file.size();
    EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << r.reason;
    EXPECT_LE(r.reason.size(), 47u) << "fits the prompt line: " << r.reason;
  }
}

TEST(InstrumentFile, TheSbiFileLaysOutTheRegistersInItsOwnOrder) {
  const Bytes file = song::WriteSbiFile(kSample, Name("Organ           "));
  // All 52 bytes are compared, so this also pins the zero fill: the name's trailing blanks are
  // written as zeros, and so are the five bytes after the registers.
  EXPECT_EQ(file, HandMadeSbi("Organ"));
}

TEST(InstrumentFile, OursToSbiToOursKeepsEveryByteValueAndTheName) {
  // Fifteen characters and a blank, because our layout would lose a sixteenth character and the
  // names could not match.
  const song::InstrumentName name = Name("Warm pad bright ");
  for (int b = 0; b < 11; ++b) {
    for (int v = 0; v < 256; ++v) {
      song::Instrument in = kSample;
      // Every value is tried in each byte, so a conversion that masked off bits it had no use for
      // would fail here.
      in[b] = static_cast<uint8_t>(v);
      const song::InstrumentReadResult ours = song::ReadInstrumentFile(song::WriteInstrumentFile(in, name));
      ASSERT_TRUE(ours.Ok());
      const Bytes sbi = song::WriteSbiFile(ours.contents.instrument, ours.contents.name);
      const song::InstrumentReadResult back = song::ReadInstrumentFile(sbi);
      ASSERT_TRUE(back.Ok());
      ASSERT_EQ(back.contents.format, InstrumentFileFormat::Sbi);
      const Bytes again = song::WriteInstrumentFile(back.contents.instrument, back.contents.name);
      // The first eleven bytes of our file are the instrument itself, so they compare directly
      // with the input.
      ASSERT_EQ(std::memcmp(again.data(), in.bytes.data(), 11), 0) << "byte " << b << " value " << v;
      ASSERT_EQ(back.contents.name, name);
      ASSERT_EQ(song::ReadInstrumentFile(again).contents.name, name);
    }
  }
}

TEST(InstrumentFile, TheSaveFormatFollowsTheNamesEnding) {
  struct Case {
    const char* name;
    InstrumentFileFormat format;
  };
  // Only the last four characters count, in either case, and the dot is needed: a bare .sbi is
  // SBI, while sbi, piano.sbix and piano.sbi.ins are ours.
  const Case cases[] = {
      {"piano.sbi", InstrumentFileFormat::Sbi}, {"PIANO.SBI", InstrumentFileFormat::Sbi},
      {"a/b.SbI", InstrumentFileFormat::Sbi},   {".sbi", InstrumentFileFormat::Sbi},
      {"piano.ins", InstrumentFileFormat::Own}, {"piano", InstrumentFileFormat::Own},
      {"sbi", InstrumentFileFormat::Own},       {"piano.sbi.ins", InstrumentFileFormat::Own},
      {"piano.sbix", InstrumentFileFormat::Own}, {"", InstrumentFileFormat::Own},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(song::SaveFormatForName(c.name), c.format) << c.name;
    // The size shows which writer ran: 4 + 32 + 11 + 5 = 52 bytes for SBI, 27 for ours.
    EXPECT_EQ(song::WriteInstrument(song::SaveFormatForName(c.name), kSample, Name("x")).size(),
              c.format == InstrumentFileFormat::Sbi ? 52u : 27u);
  }
}

}  // namespace
}  // namespace fennick
