// The message line's layout: every refusal and mend of the song library, with a short and a
// long path, at the main screen's 80 columns and the instrument maker's 47, keeps the start of
// the file name, the whole reason (no word cut) and the key prompt.
#include "widgets/message_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/library_texts.h"
#include "support/message_lines.h"

namespace fennick {
namespace {

using testing::LibraryText;
using widgets::LayOutMessage;
using widgets::Message;

const std::string kShortPath = "x.fnk";
const std::string kLongPath =
    "/home/someone/music/an-archive-of-songs-from-the-nineties/damaged-on-a-floppy/prowizard_unic_truncated.mod";

std::string Lead(const LibraryText& c) {
  if (!c.refused) return c.kind == testing::FileKind::Mod ? "Imported" : "Mended";
  return c.reasons[0] == "Bad file format!" ? c.reasons[0] : "";
}

Message MessageOf(const LibraryText& c, const std::string& path) {
  if (Lead(c) == "Bad file format!") return {Lead(c), path, {}};
  return {Lead(c), path, c.reasons};
}

// What a reader of the lines gets back: the lead and the name, the reasons word for word, the
// prompt on each line, each line within the row.
void ExpectReadable(const std::vector<std::string>& lines, const Message& m, size_t width, std::string_view prompt,
                    const std::string& what) {
  ASSERT_FALSE(lines.empty()) << what;
  for (const std::string& line : lines) EXPECT_LE(line.size(), width) << what << "\n" << line;
  const auto parts = testing::TakeApart(lines, m.lead, prompt);
  EXPECT_TRUE(parts.promptOnEveryLine) << what;
  ASSERT_EQ(parts.head.rfind(m.lead, 0), 0u) << what << "\n" << parts.head;
  const std::string shownName = parts.head.substr(m.lead.empty() ? 0 : m.lead.size() + 1);
  // The file's own name stays whole when it takes at most half the row.
  EXPECT_TRUE(testing::ShowsName(shownName, m.name, width / 2 - 6)) << what << "\n" << parts.head;
  EXPECT_TRUE(testing::ChunksFollowReasons(parts.chunks, m.reasons)) << what << "\n" << ::testing::PrintToString(lines);
}

TEST(MessageLayout, EveryTextOfTheSongLibraryKeepsNameReasonAndPromptAtEitherWidth) {
  std::vector<LibraryText> texts = testing::SongLibraryTexts();
  LibraryText compressed;
  compressed.what = "compressed song too large";
  compressed.refused = true;
  compressed.reasons = {testing::CompressedRefusal()};
  texts.push_back(compressed);
  ASSERT_GE(texts.size(), 25u);
  for (const LibraryText& c : texts) {
    EXPECT_FALSE(c.reasons.empty()) << c.what << " gave the library nothing to say";
    for (const std::string& path : {kShortPath, kLongPath}) {
      Message m = MessageOf(c, path);
      if (c.what == compressed.what) m.lead = "Cannot save";
      const std::string what = c.what + " at " + path;
      ExpectReadable(LayOutMessage(m, 80), m, 80, widgets::kPressAKey, what + ", 80 columns");
      // The instrument maker's prompt line, whose last line stands without a prompt.
      ExpectReadable(LayOutMessage(m, 47, ""), m, 47, "", what + ", 47 columns");
    }
  }
}

TEST(MessageLayout, WhatFitsOneRowStaysOneLineAndWhatDoesNotIsNumberedWithTheNameOnTheFirst) {
  const std::string reason = "not a song file (no \"FnKt\" signature; as the old layout: header needs 4531 bytes, file has 200)";
  EXPECT_EQ(LayOutMessage({"", "tests/data/bad_modules/text.fnk", {reason}}),
            (std::vector<std::string>{
                "tests/data/bad_modules/text.fnk (1/3): not a song file (no \"FnKt\" - press a key",
                "(2/3): signature; as the old layout: header needs 4531 bytes, file - press a key",
                "(3/3): has 200) - press a key"}));
  EXPECT_EQ(LayOutMessage({"Cannot save", "/mnt/song.fnk", {"disk full"}}),
            (std::vector<std::string>{"Cannot save /mnt/song.fnk: disk full - press a key"}));
  // A long name alone is shortened rather than the line split: its start and its own name stay.
  const std::string longName = "/tmp/" + std::string(70, 'd') + "/song.fnk";
  EXPECT_EQ(LayOutMessage({"Cannot save", longName, {"path not found"}}),
            (std::vector<std::string>{"Cannot save /tmp/ddddddddddddddddddddd.../song.fnk: path not found - press a key"}));
  // Mends follow one another, each from a new line, the lead on each.
  EXPECT_EQ(LayOutMessage({"Mended", "a.fnk", {"song length 0 raised to 1", "frame rate 5 raised to 19, the slowest the timer takes"}}),
            (std::vector<std::string>{"Mended a.fnk (1/3): song length 0 raised to 1 - press a key",
                                      "Mended (2/3): frame rate 5 raised to 19, the slowest the timer - press a key",
                                      "Mended (3/3): takes - press a key"}));
  EXPECT_EQ(LayOutMessage({"Bad file format!", "tune.mod", {}}),
            (std::vector<std::string>{"Bad file format! tune.mod - press a key"}));
  EXPECT_EQ(LayOutMessage({"Not transposed", "", {"B-3 (row 63, voice 4) would go above B-3"}}),
            (std::vector<std::string>{"Not transposed: B-3 (row 63, voice 4) would go above B-3 - press a key"}));
}

TEST(MessageLayout, TenLinesOrMoreAreNumberedInTheWidthTheyNeed) {
  std::vector<std::string> reasons;
  for (int i = 0; i < 12; ++i) reasons.push_back("mend number " + std::to_string(i) + " of many");
  const Message m{"Mended", "/a/b.fnk", reasons};
  const auto lines = LayOutMessage(m, 60);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Mended /a/b.fnk (1/12): mend number 0 of many - press a key");
  EXPECT_EQ(lines[1], "Mended (2/12): mend number 1 of many - press a key");
  EXPECT_EQ(lines[11], "Mended (12/12): mend number 11 of many - press a key");
  ExpectReadable(lines, m, 60, widgets::kPressAKey, "twelve mends");
}

TEST(MessageLayout, OnlyAWordLongerThanAWholeLineIsBroken) {
  const std::string word(100, 'w');
  const auto lines = LayOutMessage({"", "f", {"short " + word + " end"}}, 40);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 40u) << line;
    EXPECT_EQ(line.substr(line.size() - widgets::kPressAKey.size()), widgets::kPressAKey);
  }
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.front(), "f (1/7): short - press a key");
  EXPECT_EQ(lines[1], "(2/7): " + std::string(19, 'w') + " - press a key");
  EXPECT_EQ(lines.back(), "(7/7): wwwww end - press a key");
}

TEST(MessageLayout, ANameIsShortenedInItsMiddleKeepingItsStartAndItsOwnName) {
  using widgets::ShortenName;
  EXPECT_EQ(ShortenName("/tmp/song.fnk", 20), "/tmp/song.fnk");
  EXPECT_EQ(ShortenName("/home/me/music/songs/song.fnk", 20), "/home/me.../song.fnk");
  // An own name too long to keep whole: the start and the end of the whole.
  EXPECT_EQ(ShortenName("/a/" + std::string(30, 'n') + ".fnk", 16), "/a/nnn...nnn.fnk");
  EXPECT_EQ(ShortenName("no-slash-in-this-name.fnk", 15), "no-sla...me.fnk");
  EXPECT_EQ(ShortenName("abcdef", 3), "abc");
}

}  // namespace
}  // namespace fennick
