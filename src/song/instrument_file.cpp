// Single-instrument files: detection, our 27-byte layout and the SBI layout.
#include "song/instrument_file.h"

#include <algorithm>
#include <cstring>

#include "song/byte_reader.h"

namespace fennick::song {

namespace {

// Converts one instrument and its name to and from two file layouts. ReadInstrumentFile chooses
// the layout from size and signature, and ReadOwn or ReadSbi then walks the bytes in file order,
// refusing a file that is too short and turning lesser oddities into warnings. On the way out,
// WriteInstrument picks the matching writer for a format such as the one SaveFormatForName
// returns. The SBI reader and writer share kSbiOrder, which keeps their register mapping inverse
// to each other.
constexpr uint8_t kSbiSignature[4] = {'S', 'B', 'I', 0x1A};
constexpr size_t kSbiNameOffset = 4;
constexpr size_t kSbiNameBytes = 32;
constexpr size_t kSbiRegisterOffset = kSbiNameOffset + kSbiNameBytes;
constexpr size_t kStoredNameCharacters = 15;
// These tie the layout together: 4 + 32 + 11 = 47, 47 + 5 = 52 and 11 + 1 + 15 = 27. A change in
// the size of Instrument stops the build instead of shifting the file's fields.
static_assert(kSbiRegisterOffset + 11 == kSbiShortestFile);
static_assert(kSbiShortestFile + 5 == kSbiFileSize);
static_assert(sizeof(Instrument) + 1 + kStoredNameCharacters == kInstrumentFileSize);

// The instrument byte each SBI register byte fills, in SBI order (20h 23h 40h 43h 60h 63h 80h
// 83h E0h E3h C0h).
constexpr Instrument::Byte kSbiOrder[11] = {
    Instrument::ModCharacteristic, Instrument::CarCharacteristic, Instrument::ModScaleLevel,
    Instrument::CarScaleLevel,     Instrument::ModAttackDecay,    Instrument::CarAttackDecay,
    Instrument::ModSustainRelease, Instrument::CarSustainRelease, Instrument::ModWaveSelect,
    Instrument::CarWaveSelect,     Instrument::FeedbackConnection,
};

InstrumentReadResult Refuse(std::string reason) {
  return InstrumentReadResult::Refused(FormatStatus::Damaged, std::move(reason));
}

bool HasSbiSignature(std::span<const uint8_t> bytes) {
  return ByteReader(bytes).Peeks(kSbiSignature);
}

InstrumentReadResult ReadOwn(std::span<const uint8_t> bytes) {
  ByteReader in(bytes);
  InstrumentReadResult r;
  InstrumentFileContents& c = r.contents;
  c.format = InstrumentFileFormat::Own;
  uint8_t length = 0;
  // The file holds 15 characters; the 16th is a blank.
  c.name.characters.fill(' ');
  // The reads stop at the first field that does not fit, and the partly filled result is then
  // dropped.
  if (!in.Read(c.instrument.bytes.data(), sizeof(Instrument)) || !in.ReadByte(length) ||
      !in.Read(c.name.characters.data(), kStoredNameCharacters)) {
    return Refuse("file too short: " + ByteCount(bytes.size()) + ", needs 27");
  }
  if (length > 16) {
    c.warnings.push_back("name length " + std::to_string(length) + " taken as 16");
  }
  // A length of 16 is kept although 15 characters are stored; it then covers the blank filled in
  // above.
  c.name.length = std::min<uint8_t>(length, 16);
  if (in.Remaining() > 0) {
    c.warnings.push_back("the file has " + ByteCount(bytes.size()) + "; those after the 27th are ignored");
  }
  return r;
}

InstrumentReadResult ReadSbi(std::span<const uint8_t> bytes) {
  ByteReader in(bytes);
  std::optional<std::span<const uint8_t>> nameField, registers;
  // The views are assigned inside the condition, in file order, and dereferenced only after it has
  // found both present.
  if (!in.Skip(sizeof kSbiSignature) || !(nameField = in.Take(kSbiNameBytes)) || !(registers = in.Take(11))) {
    return Refuse("SBI file too short: " + ByteCount(bytes.size()) + ", needs 47");
  }
  InstrumentReadResult r;
  InstrumentFileContents& c = r.contents;
  c.format = InstrumentFileFormat::Sbi;
  for (size_t i = 0; i < 11; ++i) c.instrument[kSbiOrder[i]] = (*registers)[i];
  // Without a zero byte, find returns the end, so a name filling the field counts as 32 long. A
  // 20-character name gives the warning and keeps 16.
  const size_t nameLength =
      static_cast<size_t>(std::find(nameField->begin(), nameField->end(), uint8_t{0}) - nameField->begin());
  if (nameLength > 16) c.warnings.push_back("the SBI name is cut to its first 16 characters");
  c.name.length = 16;
  c.name.characters.fill(' ');
  std::copy_n(nameField->begin(), std::min<size_t>(nameLength, 16), c.name.characters.begin());
  return r;
}

}  // namespace

InstrumentReadResult ReadInstrumentFile(std::span<const uint8_t> bytes) {
  // The size is tested first, so 27 bytes that happen to start with the signature are still ours.
  // A 30-byte file with the signature goes to ReadSbi and is refused, not read as ours.
  if (bytes.size() != kInstrumentFileSize && HasSbiSignature(bytes)) return ReadSbi(bytes);
  return ReadOwn(bytes);
}

std::vector<uint8_t> WriteInstrumentFile(const Instrument& instrument, const InstrumentName& name) {
  std::vector<uint8_t> out(instrument.bytes.begin(), instrument.bytes.end());
  out.push_back(std::min<uint8_t>(name.length, 16));
  out.insert(out.end(), name.characters.begin(), name.characters.begin() + kStoredNameCharacters);
  return out;
}

std::vector<uint8_t> WriteSbiFile(const Instrument& instrument, const InstrumentName& name) {
  // The zeros serve as the padding after the name and as the reserved bytes at the end.
  std::vector<uint8_t> out(kSbiFileSize, 0);
  std::memcpy(out.data(), kSbiSignature, 4);
  std::string_view text = name.Text();
  // The text ends at its first zero, where ReadSbi would stop as well; when there is none, find
  // gives npos and substr keeps it whole. Trailing blanks go next, and an all-blank name becomes
  // empty.
  text = text.substr(0, text.find('\0'));
  const size_t kept = text.find_last_not_of(' ');
  text = kept == std::string_view::npos ? std::string_view{} : text.substr(0, kept + 1);
  std::copy(text.begin(), text.end(), out.begin() + kSbiNameOffset);
  for (size_t i = 0; i < 11; ++i) out[kSbiRegisterOffset + i] = instrument[kSbiOrder[i]];
  return out;
}

// Compares the last four characters, lowering only A to Z, so the result does not depend on the
// locale: "Lead.SBI" gives Sbi. The length test comes first because the subtraction below would
// wrap for a shorter name.
InstrumentFileFormat SaveFormatForName(std::string_view fileName) {
  constexpr std::string_view kExtension = ".sbi";
  if (fileName.size() < kExtension.size()) return InstrumentFileFormat::Own;
  const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
  const bool sbi = std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
  return sbi ? InstrumentFileFormat::Sbi : InstrumentFileFormat::Own;
}

std::vector<uint8_t> WriteInstrument(InstrumentFileFormat format, const Instrument& instrument,
                                     const InstrumentName& name) {
  return format == InstrumentFileFormat::Sbi ? WriteSbiFile(instrument, name) : WriteInstrumentFile(instrument, name);
}

}  // namespace fennick::song
