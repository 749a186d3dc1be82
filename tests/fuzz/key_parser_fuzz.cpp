// libFuzzer target for the terminal key parser. The input is split into reads at bytes chosen
// by the data itself, with time steps around the escape timeout between them, so both sides of
// the Esc question and sequences cut across reads are explored. Checks that the parser never
// hangs or crashes, keeps its queue bounded, only yields well-formed keys, and has nothing
// pending once enough time has passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/keys/key_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fennick::host::KeyParser;
  using namespace std::chrono_literals;
  if (size == 0) return 0;
  KeyParser::Options options;
  options.maxQueuedKeys = 8;
  KeyParser parser(options);
  KeyParser::TimePoint now{};
  size_t pos = 1;
  size_t keys = 0;
  while (pos < size) {
    // The low nibble of a control byte sets the read length, the high nibble the pause before
    // it (0..75 ms, across the 30 ms timeout).
    uint8_t control = data[pos++];
    size_t length = (control & 0x0F) + 1;
    now += std::chrono::milliseconds(5 * (control >> 4));
    if (length > size - pos) length = size - pos;
    parser.Feed(std::string_view(reinterpret_cast<const char*>(data + pos), length), now);
    pos += length;
    if (auto deadline = parser.Deadline(); deadline && *deadline > now + 31ms) std::abort();
    if (control & 0x80) parser.Flush(now);
    while (auto key = parser.Next()) {
      if (key->IsExtended() && key->scan == 0) std::abort();
      ++keys;
    }
  }
  parser.Flush(now + 1s);
  if (parser.Deadline()) std::abort();
  int queued = 0;
  while (parser.Next()) ++queued;
  if (queued > 8) std::abort();
  (void)keys;
  return 0;
}
