// The shared byte reader: a field that does not fit what is left fails and leaves the position
// where it was, so a reader that stops at the first failure never reads past the image.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "song/byte_reader.h"

namespace fennick {
namespace {

TEST(ByteReader, EveryReadTakesItsWholeSizeOrNothing) {
  const std::vector<uint8_t> bytes{0x34, 0x12, 'F', 'n', 'K', 'n', 0xFF};
  song::ByteReader in(bytes);
  uint16_t word = 0;
  ASSERT_TRUE(in.ReadLe16(word));
  EXPECT_EQ(word, 0x1234);
  const std::array<uint8_t, 4> tag{'F', 'n', 'K', 'n'};
  EXPECT_TRUE(in.Peeks(tag));
  EXPECT_EQ(in.Position(), 2u);  // a look moves nothing
  const auto taken = in.Take(4);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), 4u);
  EXPECT_EQ((*taken)[3], 'n');

  // One byte left: a 16-bit field, a 2-byte copy and a look at 4 bytes all fail in place.
  uint8_t out[2] = {7, 7};
  EXPECT_FALSE(in.ReadLe16(word));
  EXPECT_FALSE(in.Read(out, 2));
  EXPECT_EQ(out[0], 7);
  EXPECT_FALSE(in.Peeks(tag));
  EXPECT_FALSE(in.Take(2));
  EXPECT_EQ(in.Position(), 6u);
  EXPECT_EQ(in.Remaining(), 1u);
  uint8_t last = 0;
  EXPECT_TRUE(in.ReadByte(last));
  EXPECT_EQ(last, 0xFF);
  EXPECT_FALSE(in.ReadByte(last));
  EXPECT_TRUE(in.Take(0));  // nothing fits in nothing

  EXPECT_TRUE(in.Seek(bytes.size()));  // the end is a place
  EXPECT_FALSE(in.Seek(bytes.size() + 1));
  EXPECT_EQ(in.Position(), bytes.size());
  EXPECT_FALSE(in.Skip(1));
  ASSERT_TRUE(in.Seek(1));
  EXPECT_TRUE(in.ReadByte(last));
  EXPECT_EQ(last, 0x12);
}

TEST(ByteReader, AnEmptyImageHoldsNoField) {
  song::ByteReader in(std::span<const uint8_t>{});
  uint8_t b = 0;
  EXPECT_FALSE(in.ReadByte(b));
  EXPECT_FALSE(in.Skip(1));
  EXPECT_TRUE(in.Seek(0));
  EXPECT_EQ(in.Remaining(), 0u);
}

}  // namespace
}  // namespace fennick
