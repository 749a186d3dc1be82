// The bounds-checked reader: every access compares against what remains before touching a byte.
#include "song/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace fennick::song {

// The position moves only on success: with 3 bytes left, Take(4) gives nullopt and those 3 can
// still be read.
std::optional<std::span<const uint8_t>> ByteReader::Take(size_t n) {
  if (Remaining() < n) return std::nullopt;
  const std::span<const uint8_t> taken = bytes_.subspan(pos_, n);
  pos_ += n;
  return taken;
}

bool ByteReader::Read(void* out, size_t n) {
  const auto taken = Take(n);
  if (!taken) return false;
  // An empty span's data may be null, which memcpy must not be given even for zero bytes.
  if (n) std::memcpy(out, taken->data(), n);
  return true;
}

bool ByteReader::ReadLe16(uint16_t& out) {
  uint8_t b[2];
  if (!Read(b, 2)) return false;
  // Low byte first: 0x34, 0x12 gives 0x1234.
  out = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool ByteReader::Seek(size_t position) {
  // The end itself is a valid position.
  if (position > bytes_.size()) return false;
  pos_ = position;
  return true;
}

bool ByteReader::Peeks(std::span<const uint8_t> expected) const {
  // The length test comes first, keeping std::equal inside the buffer.
  return Remaining() >= expected.size() && std::equal(expected.begin(), expected.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_));
}

}  // namespace fennick::song
