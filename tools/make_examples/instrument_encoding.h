// Stand-in encoders for the two single-instrument file layouts, used only by this tool until the
// song library has its own instrument-file functions; then these two calls are replaced by
// those and this unit is removed. Nothing else in the tool knows the layouts.
//
//   our file (27 bytes)  the 11 instrument bytes in song order, the name's length byte, the
//                        name's first 15 characters
//   SBI (52 bytes)       "SBI" 1Ah, a 32-byte zero-terminated name, one byte per register in
//                        the order 20h 23h 40h 43h 60h 63h 80h 83h E0h E3h C0h, 5 zero bytes
#pragma once

#include <array>
#include <cstdint>

#include "song/song.h"

namespace fennick::examples {

inline constexpr size_t kInstrumentFileSize = 27;
inline constexpr size_t kSbiFileSize = 52;

std::array<uint8_t, kInstrumentFileSize> EncodeInstrumentFile(const song::Instrument& instrument,
                                                             const song::InstrumentName& name);

// The name is written without its trailing blanks, so other programs show it as it reads.
std::array<uint8_t, kSbiFileSize> EncodeSbiFile(const song::Instrument& instrument,
                                               const song::InstrumentName& name);

}  // namespace fennick::examples
