// Single-instrument files: our own 27-byte file and the SBI interchange file.
//
//   ours (27 bytes)  0..10 the Instrument bytes in their usual order, 11 the name's length
//                    (0..16), 12..26 the name's first 15 characters. No signature.
//   SBI (52 bytes)   0..3 "SBI" 1Ah, 4..35 the name (zero-terminated), then one byte per
//                    register: 20h 23h 40h 43h 60h 63h 80h 83h E0h E3h C0h, then 5 reserved
//                    bytes (written as zeros). Files of 47 bytes and more are read.
//
// A file of exactly 27 bytes is always ours, whatever it holds, so every file ever saved in our
// format loads as before. Any other size with the SBI signature is SBI; without it, ours (bytes
// after the 27th are ignored).
//
// Loading gives a whole name the way the instrument maker holds names: our file stores 15
// characters, so the 16th becomes a blank; an SBI name becomes its first 16 characters,
// blank-filled, with length 16.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/format_result.h"
#include "song/song.h"

namespace fennick::song {

inline constexpr size_t kInstrumentFileSize = 27;
inline constexpr size_t kSbiFileSize = 52;
inline constexpr size_t kSbiShortestFile = 47;  // signature, name and the eleven register bytes

enum class InstrumentFileFormat : uint8_t { Own, Sbi };

struct InstrumentFileContents {
  InstrumentFileFormat format = InstrumentFileFormat::Own;
  Instrument instrument{};
  InstrumentName name{};
  // What was mended, one sentence each, for the user.
  std::vector<std::string> warnings;
};

// The reason is short enough for one prompt line.
using InstrumentReadResult = FormatResult<InstrumentFileContents>;

InstrumentReadResult ReadInstrumentFile(std::span<const uint8_t> bytes);

// Our 27-byte file: the instrument, the length byte (a length above 16 written as 16) and the
// name's first 15 characters.
std::vector<uint8_t> WriteInstrumentFile(const Instrument& instrument, const InstrumentName& name);

// The 52-byte SBI file. The name is the name's text without trailing blanks.
std::vector<uint8_t> WriteSbiFile(const Instrument& instrument, const InstrumentName& name);

// The format a save writes to a file of this name: SBI for a name ending in ".sbi" in any case,
// ours for every other name.
InstrumentFileFormat SaveFormatForName(std::string_view fileName);

std::vector<uint8_t> WriteInstrument(InstrumentFileFormat format, const Instrument& instrument,
                                     const InstrumentName& name);

}  // namespace fennick::song
