// Module file layouts.
#include "song/module_file.h"

#include <cstring>

namespace fennick::song {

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
  out.reserve(kModuleHeaderSize + kPatternBytes * song.PatternCount());
  Append(out, "FnKt", 4);
  out.push_back(1);
  for (const auto& instrument : song.Instruments) Append(out, instrument.bytes.data(), 11);
  // The name field holds 496 bytes of the 527-byte name array: names 1..29 whole, then the
  // length byte and first two characters of name 30.
  Append(out, song.InstrumentNames.data(), 496);
  Append(out, song.OrderList.data(), 255);
  AppendLe16(out, song.PatternCount());
  out.push_back(song.SongLength);
  out.push_back(song.RestartPosition);
  AppendLe16(out, song.FrameRate);
  for (int p = 0; p < song.PatternCount(); ++p) Append(out, song.Patterns[p].Bytes(), kPatternBytes);
  return out;
}

}  // namespace fennick::song
