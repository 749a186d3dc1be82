// Names and sizes as the requester's screen shows them.
#include "filereq/shown_text.h"

#include <gtest/gtest.h>

namespace fennick::filereq {
namespace {

TEST(ShownText, NamesBecomeOneCellPerCharacter) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"SONG.FNK", "SONG.FNK"},
      {"caf\xC3\xA9 \xC3\xBC\xC3\x9F", "caf\x82 \x81\xE1"},  // é ü ß are in code page 437
      {"\xE6\x97\xA5\xE6\x9C\xAC.fnk", "??.fnk"},              // 日本: not in it
      {"\xF0\x9F\x8E\xB5", "?"},                                // one character of four bytes
      {"a\xFF" "b", "a?b"},                                     // not UTF-8
      {"a\xC3", "a?"},                                          // cut in the middle
      {"\xC0\xAF", "??"},                                       // an overlong "/"
      {"\xED\xA0\x80", "???"},                                  // a surrogate
      {"bell\x07tab\tnl\nend\x7F", "bell?tab?nl?end?"},         // control codes never reach the console
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenText(c.name), c.shown) << c.name;
}

TEST(ShownText, LongTextIsCutWithAMark) {
  EXPECT_EQ(FitKeepingStart("abcdef", 6), "abcdef");
  EXPECT_EQ(FitKeepingStart("abcdefg", 6), std::string("abcde") + kCutAtEnd);
  EXPECT_EQ(FitKeepingEnd("abcdef", 6), "abcdef");
  EXPECT_EQ(FitKeepingEnd("/home/user/music", 8), kCutAtStart + std::string("r/music"));
}

TEST(ShownText, SizesFitTenColumns) {
  EXPECT_EQ(SizeText(0), "0");
  EXPECT_EQ(SizeText(9999999999ULL), "9999999999");
  EXPECT_EQ(SizeText(10000000000ULL), "9765625K");
  EXPECT_EQ(SizeText(18446744073709551615ULL), "16777215T");
}

}  // namespace
}  // namespace fennick::filereq
