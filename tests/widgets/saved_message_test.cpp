// What a save says: the size with its thousands apart, the name shortened to fit, never the size.
#include <gtest/gtest.h>

#include "widgets/message_line.h"

namespace fennick::widgets {
namespace {

TEST(SavedMessage, SizeGroupedInThousands) {
  const std::pair<size_t, const char*> cases[] = {
      {0, "0 bytes"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 000 bytes"},
      {39911, "39 911 bytes"}, {1234567, "1 234 567 bytes"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteCount(bytes), text) << bytes;
}

TEST(SavedMessage, NameAsTypedAndShortenedInItsMiddleToFit) {
  EXPECT_EQ(SavedMessage("night_drive.fnk", 39911), "Saved night_drive.fnk, 39 911 bytes");
  EXPECT_EQ(SavedMessage("night_drive", 39911), "Saved night_drive, 39 911 bytes") << "no extension added";
  const std::string path = "/home/user/" + std::string(80, 'd') + "/song.fnk";
  const std::string fitted = SavedMessage(path, 3983, 47);
  EXPECT_EQ(fitted.size(), 47u);
  EXPECT_EQ(fitted.substr(fitted.size() - 25), ".../song.fnk, 3 983 bytes") << fitted;
}

}  // namespace
}  // namespace fennick::widgets
