// A bounds-checked reader over a file image, shared by every reader of song/: fields are taken
// in file order, and a field that does not fit what is left fails without moving the position,
// so no reader ever indexes past the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace fennick::song {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Position() const { return pos_; }
  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - pos_; }

  // The next n bytes as a view, advancing past them; nothing when fewer remain.
  std::optional<std::span<const uint8_t>> Take(size_t n);
  // The next n bytes into `out`; false (and `out` untouched) when fewer remain.
  bool Read(void* out, size_t n);
  bool ReadByte(uint8_t& out) { return Read(&out, 1); }
  bool ReadLe16(uint16_t& out);
  bool Skip(size_t n) { return Take(n).has_value(); }
  // Moves to an absolute position within the image (the end included).
  bool Seek(size_t position);
  // Whether the next bytes are exactly `expected`; the position stays either way.
  bool Peeks(std::span<const uint8_t> expected) const;

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace fennick::song
