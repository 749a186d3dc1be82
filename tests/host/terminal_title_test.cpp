// The window title: what it says for a document and the edit mode, what a document's text may
// not smuggle into the terminal, and the sequences that save and put back the window's own title.
#include "host/terminal/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace fennick::host {
namespace {

struct TitleCase {
  const char* name;
  std::string document;
  bool editMode;
  std::string title;
};

class ComposedTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ComposedTitleTest, Reads) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(ComposeWindowTitle(c.document, c.editMode), c.title);
}

const std::string kDash = "\xe2\x80\x94";

INSTANTIATE_TEST_SUITE_P(
    Titles, ComposedTitleTest,
    ::testing::Values(
        TitleCase{"NoDocument", "", false, "fennick"},
        TitleCase{"EditModeMark", "", true, "fennick [EDIT]"},
        TitleCase{"DocumentWithUnsavedMark", "song.fnk *", false, "fennick " + kDash + " song.fnk *"},
        TitleCase{"EditModeAndDocument", "song.fnk", true, "fennick [EDIT] " + kDash + " song.fnk"},
        TitleCase{"Utf8NameKept", "\xc3\xa9t\xc3\xa9.fnk", false, "fennick " + kDash + " \xc3\xa9t\xc3\xa9.fnk"},
        // A name that would end the title string and start a sequence of its own.
        TitleCase{"ControlsReplaced", "a\x07" "b\x1b]2;x\x1b\\", false, "fennick " + kDash + " a?b?]2;x?\\"},
        TitleCase{"C1ControlsReplaced", "a\xc2\x9b" "31m\xc2\x9c", false, "fennick " + kDash + " a?31m?"},
        TitleCase{"BadUtf8Replaced", "\xff\xc3(\xed\xa0\x80", false, "fennick " + kDash + " ?" "?(???"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(ComposedTitle, LongDocumentCutAtACharacterBoundary) {
  std::string name(kMaxDocumentBytes - 1, 'a');
  std::string title = ComposeWindowTitle(name + "\xc3\xa9" + "tail", false);
  EXPECT_EQ(title, "fennick " + kDash + " " + name) << "the two-byte character does not fit whole";
}

TEST(WindowTitleSequences, SavesShowsChangesAndRestores) {
  WindowTitle title(true);
  EXPECT_EQ(title.Enter(), "\x1b[22;0t");
  EXPECT_EQ(title.Show("", false), "\x1b]2;fennick\x07");
  EXPECT_EQ(title.Show("", false), "") << "an unchanged title is not sent again";
  EXPECT_EQ(title.Show("", true), "\x1b]2;fennick [EDIT]\x07");
  EXPECT_EQ(title.Show("song.fnk *", true), "\x1b]2;fennick [EDIT] " + kDash + " song.fnk *\x07");
  // The way out: an empty title for terminals without a title stack, then the saved one.
  EXPECT_EQ(title.Leave(), "\x1b]2;\x07\x1b[23;0t");
  // Taken again after a stop: the title is saved again and sent again, though unchanged.
  EXPECT_EQ(title.Enter(), "\x1b[22;0t");
  EXPECT_EQ(title.Show("song.fnk *", true), "\x1b]2;fennick [EDIT] " + kDash + " song.fnk *\x07");
}

TEST(WindowTitleSequences, TerminalWithoutTitlesGetsNothing) {
  WindowTitle title(false);
  EXPECT_EQ(title.Enter() + title.Show("song.fnk *", true) + title.Leave(), "");
}

}  // namespace
}  // namespace fennick::host
