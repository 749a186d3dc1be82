// The two single-instrument layouts, written from an instrument and its name.
#include "instrument_encoding.h"

#include <algorithm>

namespace fennick::examples {

namespace {
using B = song::Instrument;

// The instrument byte that goes to each SBI register position, in file order.
constexpr std::array<int, 11> kSbiRegisterOrder{
    B::ModCharacteristic, B::CarCharacteristic, B::ModScaleLevel,     B::CarScaleLevel,
    B::ModAttackDecay,    B::CarAttackDecay,    B::ModSustainRelease, B::CarSustainRelease,
    B::ModWaveSelect,     B::CarWaveSelect,     B::FeedbackConnection};
// The signature takes bytes 0 to 3 and the name field 4 to 35, so the registers start at 36;
// eleven of them end at 46, leaving 47 to 51 as the zero tail.
constexpr size_t kSbiNameOffset = 4;
constexpr size_t kSbiNameField = 32;
constexpr size_t kSbiRegisterOffset = kSbiNameOffset + kSbiNameField;
}  // namespace

std::array<uint8_t, kInstrumentFileSize> EncodeInstrumentFile(const song::Instrument& instrument,
                                                             const song::InstrumentName& name) {
  std::array<uint8_t, kInstrumentFileSize> file{};
  std::copy(instrument.bytes.begin(), instrument.bytes.end(), file.begin());
  file[11] = name.length;
  // Fifteen characters from offset 12 end at byte 26, exactly filling the 27.
  std::copy_n(name.characters.begin(), 15, file.begin() + 12);
  return file;
}

std::array<uint8_t, kSbiFileSize> EncodeSbiFile(const song::Instrument& instrument,
                                               const song::InstrumentName& name) {
  // The zero fill matters: it supplies the name's terminator and padding as well as the tail, none
  // of which is written later.
  std::array<uint8_t, kSbiFileSize> file{};
  file[0] = 'S';
  file[1] = 'B';
  file[2] = 'I';
  file[3] = 0x1A;
  // The cap keeps the index below inside the character array even if the length byte is too large.
  // A name of only blanks trims to 0 and leaves the field all zeros.
  size_t length = std::min<size_t>(name.length, name.characters.size());
  while (length > 0 && name.characters[length - 1] == ' ') --length;
  std::copy_n(name.characters.begin(), length, file.begin() + kSbiNameOffset);
  for (size_t i = 0; i < kSbiRegisterOrder.size(); ++i) {
    // Modulator and carrier alternate, so i = 1 puts CarCharacteristic at byte 37.
    file[kSbiRegisterOffset + i] = instrument[kSbiRegisterOrder[i]];
  }
  return file;
}

}  // namespace fennick::examples
