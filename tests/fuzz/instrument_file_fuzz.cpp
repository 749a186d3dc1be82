// libFuzzer target for the instrument files: any bytes are either refused with a reason or give
// an instrument whose name is whole (length at most 16) and that writes back in both formats and
// reads back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "song/instrument_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fennick::song;
  const InstrumentReadResult r = ReadInstrumentFile(std::span<const uint8_t>(data, size));
  if (!r.Ok()) {
    if (r.reason.empty()) std::abort();
    return 0;
  }
  const InstrumentFileContents& c = r.contents;
  if (c.name.length > 16) std::abort();
  for (InstrumentFileFormat format : {InstrumentFileFormat::Own, InstrumentFileFormat::Sbi}) {
    const InstrumentReadResult back = ReadInstrumentFile(WriteInstrument(format, c.instrument, c.name));
    if (!back.Ok() || back.contents.format != format || back.contents.instrument != c.instrument) std::abort();
  }
  return 0;
}
