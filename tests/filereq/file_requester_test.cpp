// The file requester, headless over temporary directory trees: what it shows when it opens,
// how its keys move through the list, the typed-name search, a new mask, the places behind
// "[DRIVES]", walking directories, names Linux allows and DOS did not, and directories that
// cannot be read.
#include "filereq/file_requester.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "filereq/requester_session.h"
#include "filereq/shown_text.h"

namespace fennick::filereq::testing {
namespace {

// Folders whose names make the end of the path line the same on every run (the line shows the
// end of a long path; the temporary directory's random name falls off its start).
constexpr const char* kFive = "golden-screen-folder-five";
constexpr const char* kTwenty = "golden-screen-folder-twenty";

// ".", "..", two files and a directory: five entries, as a directory listing counts them. The
// text file and the hidden song are not listed.
void MakeFive(const TempTree& tree) {
  tree.Dir(kFive);
  tree.File(std::string(kFive) + "/ALPHA.FNK", 12);
  tree.File(std::string(kFive) + "/beta.fnk", 3);
  // With "[DRIVES]" in front, the listed entries make six slots, the count the tests expect.
  tree.Dir(std::string(kFive) + "/Music");
  tree.File(std::string(kFive) + "/notes.txt", 5);
  tree.File(std::string(kFive) + "/.hidden.fnk", 5);
}

// ".", "..", two directories and sixteen songs: twenty entries.
void MakeTwenty(const TempTree& tree) {
  tree.Dir(kTwenty);
  tree.Dir(std::string(kTwenty) + "/Drums");
  tree.Dir(std::string(kTwenty) + "/loops");
  for (int i = 1; i <= 16; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/SONG%02d.FNK", i);
    // The sizes all differ, 1001 for SONG01 to 16016 for SONG16, so the size column shows which
    // row belongs to which file.
    tree.File(std::string(kTwenty) + name, static_cast<size_t>(i * 1000 + i));
  }
}

// "[DRIVES]", ".", ".." and 28 songs F01.FNK .. F28.FNK: 31 slots.
void MakeLong(const TempTree& tree) {
  tree.Dir("long");
  // Song number n stands in slot n + 3, which is how the key table for this list can be checked by
  // hand.
  for (int i = 1; i <= 28; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "long/F%02d.FNK", i);
    tree.File(name, 1);
  }
}

TEST(FileRequester, AsksForTheMaskOnTheMessageLineAndEscThereDoesNotCancel) {
  TempTree tree;
  MakeFive(tree);
  Session session(tree.Path(kFive));
  // The first script is empty, so the first wait is the mask prompt's; Esc then ends only the
  // prompt.
  const Outcome out = session.Run("*.fnk", {"", "{Esc}"});
  ASSERT_EQ(out.pauses.size(), 2u);
  EXPECT_TRUE(MatchesGolden(out.pauses[0], "mask_prompt"));
  EXPECT_EQ(out.pauses[0].Text(5, 5, 15), "Enter filemask:");
  EXPECT_EQ(out.pauses[0].Text(5, 21, 12), "*.fnk       ");
  EXPECT_EQ(out.pauses[1].count, 6) << "the requester opened after Esc at the prompt";
  EXPECT_TRUE(out.pauses[1].OutsideWindowUntouched()) << "the screen under the prompt is back";
  EXPECT_EQ(out.result, false);
  EXPECT_TRUE(out.screenRestored);
}

TEST(FileRequester, OpensOnFiveEntriesFromTheFirstSlot) {
  TempTree tree;
  MakeFive(tree);
  Session session(tree.Path(kFive));
  const Outcome out = session.Run("*.fnk", {"{Enter}"});
  ASSERT_EQ(out.pauses.size(), 1u);
  const Pause& p = out.pauses[0];
  EXPECT_TRUE(MatchesGolden(p, "opened_five_entries"));
  // Six slots fit the seven rows, so the list starts at slot 1 and the highlight goes to row 1,
  // the slot of ".".
  EXPECT_EQ(p.top, 1);
  EXPECT_EQ(p.cursorRow, 1);
  EXPECT_EQ(p.highlighted, ".");
  const std::vector<std::string> rows{"[DRIVES]", ".", "..", "ALPHA.FNK", "beta.fnk", "Music", ""};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(p.RowName(row), rows[static_cast<size_t>(row)]) << row;
  EXPECT_TRUE(p.OutsideWindowUntouched());
  EXPECT_TRUE(out.screenRestored);
}

TEST(FileRequester, OpensOnTwentyEntriesWithDrivesAboveTheRows) {
  TempTree tree;
  MakeTwenty(tree);
  Session session(tree.Path(kTwenty));
  const Outcome out = session.Run("*.fnk", {"{Enter}"});
  ASSERT_EQ(out.pauses.size(), 1u);
  const Pause& p = out.pauses[0];
  EXPECT_TRUE(MatchesGolden(p, "opened_twenty_entries"));
  // 21 slots do not fit in seven rows, so slot 2 moves to the first row and "[DRIVES]" is above
  // it. Row 6 is then slot 8: two dot entries, two directories and SONG01 to SONG03 fill the
  // window.
  EXPECT_EQ(p.count, 21);
  EXPECT_EQ(p.top, 2);
  EXPECT_EQ(p.cursorRow, 0);
  EXPECT_EQ(p.RowName(0), ".");
  EXPECT_EQ(p.RowName(2), "Drums");
  EXPECT_EQ(p.RowName(3), "loops");
  EXPECT_EQ(p.RowName(6), "SONG03.FNK");
  EXPECT_TRUE(p.OutsideWindowUntouched());
}

// What a key script must leave behind. The highlighted slot is top + cursorRow: top 9 with row 3
// is slot 12, which in the long list is F09.FNK.
struct KeyCase {
  const char* keys;
  int top;
  int cursorRow;
  const char* highlighted;
};

// 31 slots: [DRIVES], ".", "..", F01.FNK (slot 4) .. F28.FNK (slot 31). Opening puts slot 2 on
// the first row.
TEST(FileRequester, KeysWalkToTheMiddleRowThenScroll) {
  // Down moves the highlight to row 3 and then scrolls under it until top is 25, which is 31 - 6.
  // A page is seven slots and keeps the row: top goes from 2 to 9, 16 and 23, and the fourth page,
  // which would pass 25, ends on the last entry. PgUp from there gives top 18 with row 6, slot 24.
  // Up from the last row walks back to row 3 before it scrolls.
  const KeyCase cases[] = {
      {"", 2, 0, "."},
      {"{Down}", 2, 1, ".."},
      {"{Down*3}", 2, 3, "F02.FNK"},
      {"{Down*4}", 3, 3, "F03.FNK"},
      {"{Down*10}", 9, 3, "F09.FNK"},
      {"{Down*24}", 23, 3, "F23.FNK"},
      {"{Down*25}", 24, 3, "F24.FNK"},
      {"{Down*26}", 25, 3, "F25.FNK"},   // the last scroll: top = count - 6
      {"{Down*27}", 25, 4, "F26.FNK"},   // then the highlight walks on
      {"{Down*40}", 25, 6, "F28.FNK"},
      {"{PgDn}", 9, 0, "F06.FNK"},
      {"{PgDn*2}", 16, 0, "F13.FNK"},
      {"{PgDn*3}", 23, 0, "F20.FNK"},
      {"{PgDn*4}", 25, 6, "F28.FNK"},   // near the end: the last row, the last entry
      {"{Down*2}{PgDn*4}", 25, 6, "F28.FNK"},
      {"{Up}", 1, 0, "[DRIVES]"},
      {"{PgUp}", 1, 0, "[DRIVES]"},
      {"{Up*3}", 1, 0, "[DRIVES]"},
      {"{Down*10}{Up}", 8, 3, "F08.FNK"},
      {"{Down*40}{Up}", 25, 5, "F27.FNK"},
      {"{Down*40}{Up*4}", 24, 3, "F24.FNK"},
      {"{PgDn*4}{PgUp}", 18, 6, "F21.FNK"},
      {"{PgDn*2}{PgUp*2}", 2, 0, "."},
      {"{PgDn*2}{PgUp*3}", 1, 0, "[DRIVES]"},
      {"{F1}", 2, 0, "."},  // a key of no use changes nothing
  };
  TempTree tree;
  MakeLong(tree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new session for each case, so the keys start from the state after opening. The leading
    // {Enter} of the script accepts the mask at the prompt.
    Session session(tree.Path("long"));
    const Outcome out = session.Run("*.fnk", {std::string("{Enter}") + c.keys});
    ASSERT_EQ(out.pauses.size(), 1u);
    const Pause& p = out.pauses[0];
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.cursorRow, c.cursorRow);
    EXPECT_EQ(p.highlighted, c.highlighted);
    // The screen agrees: the highlight on that row, the name on the file line.
    EXPECT_EQ(p.HighlightedRow(), c.cursorRow);
    EXPECT_EQ(p.RowName(c.cursorRow), c.highlighted);
    EXPECT_EQ(p.FileLine().substr(0, std::string(c.highlighted).size()), c.highlighted);
  }
}

// In a list shorter than the window the highlight never leaves the list.
TEST(FileRequester, KeysInAShortListStayOnItsEntries) {
  // Opening leaves the highlight on row 1. The six entries fill rows 0 to 5, so top stays 1, Down
  // stops on row 5 and does not reach the empty row 6; a page key goes straight to the last or
  // first entry.
  const KeyCase cases[] = {
      {"{Down}", 1, 2, ".."},       {"{Down*10}", 1, 5, "Music"}, {"{PgDn}", 1, 5, "Music"},
      {"{PgDn}{PgUp}", 1, 0, "[DRIVES]"}, {"{Down*10}{Up*2}", 1, 3, "ALPHA.FNK"},
  };
  TempTree tree;
  MakeFive(tree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Session session(tree.Path(kFive));
    const Outcome out = session.Run("*.fnk", {std::string("{Enter}") + c.keys});
    ASSERT_EQ(out.pauses.size(), 1u);
    EXPECT_EQ(out.pauses[0].top, c.top);
    EXPECT_EQ(out.pauses[0].cursorRow, c.cursorRow);
    EXPECT_EQ(out.pauses[0].highlighted, c.highlighted);
  }
}

TEST(FileRequester, TypedNamesSearchInUpperCaseAndAnExtendedKeyEmptiesThem) {
  TempTree tree;
  tree.Dir("fruit");
  for (const char* name : {"Apple.fnk", "BANANA.FNK", "banjo.fnk", "Cherry.fnk", "song.fnk", "SONG1.FNK"}) {
    tree.File(std::string("fruit/") + name, 1);
  }
  tree.Dir("fruit/zebra");
  // The search takes the first entry not below the typed text, compared without case. "song1"
  // passes song.fnk because "." sorts before "1"; "bx" sorts after banjo.fnk and lands on
  // Cherry.fnk.
  struct Case {
    const char* keys;
    const char* typed;
    const char* highlighted;
  } cases[] = {
      {"s", "S", "song.fnk"},
      {"song1", "SONG1", "SONG1.FNK"},
      {"ban", "BAN", "BANANA.FNK"},
      {"banj", "BANJ", "banjo.fnk"},
      {"bx", "BX", "Cherry.fnk"},           // no match: the first entry after it
      {"zz", "ZZ", "zebra"},                // beyond every entry: the last one
      {"s{BS}", "", "."},                   // back to empty: slot 2 again
      {"ab{BS}{BS}{BS}", "", "."},
      {"ab{Down}c", "C", "Cherry.fnk"},      // the arrow emptied "AB"
      {"ab{Left}", "", "Apple.fnk"},        // any extended key empties it; the highlight stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Session session(tree.Path("fruit"));
    const Outcome out = session.Run("*.fnk", {std::string("{Enter}") + c.keys});
    ASSERT_EQ(out.pauses.size(), 1u);
    const Pause& p = out.pauses[0];
    EXPECT_EQ(p.typed, c.typed);
    EXPECT_EQ(p.highlighted, c.highlighted);
    EXPECT_EQ(p.RowName(p.cursorRow), c.highlighted);
    if (*c.typed) {
      // While typing, the file line shows the typed name and the cursor stands after it.
      EXPECT_EQ(p.FileLine(), std::string(c.typed) + std::string(30 - std::string(c.typed).size(), ' '));
      // The name starts in column 27, so after SONG1 the cursor is in column 32.
      EXPECT_EQ(p.cursor.row, 17);
      EXPECT_EQ(p.cursor.column, 27 + static_cast<int>(std::string(c.typed).size()));
    }
  }
}

TEST(FileRequester, ALongTypedNameStaysInsideTheFrame) {
  TempTree tree;
  MakeFive(tree);
  Session session(tree.Path(kFive));
  const std::string typed(40, 'q');
  const Outcome out = session.Run("*.fnk", {"{Enter}" + typed});
  ASSERT_EQ(out.pauses.size(), 1u);
  const Pause& p = out.pauses[0];
  EXPECT_EQ(p.typed, std::string(40, 'Q'));
  // The line is 30 cells: the cut mark, the last 28 letters and a blank for the cursor. The mark
  // takes one cell, so the cursor stands 29 after the start, while the typed name itself keeps all
  // 40 letters.
  EXPECT_EQ(p.FileLine(), kCutAtStart + std::string(28, 'Q') + " ");
  EXPECT_EQ(p.cursor.column, 27 + 29);
  EXPECT_EQ(p.Text(18, 59, 1), "\xB3") << "the frame is whole";
  EXPECT_TRUE(p.OutsideWindowUntouched());
}

TEST(FileRequester, F3AsksForANewMaskStartingFromTheOneInUse) {
  TempTree tree;
  MakeFive(tree);
  tree.File(std::string(kFive) + "/tune.mod", 7);
  tree.File(std::string(kFive) + "/SONG.MOD", 8);
  Session session(tree.Path(kFive));
  // The mask is edited at the prompt first; F3 then offers the edited one, not the caller's.
  const Outcome out = session.Run("*.fnk", {"{BS}{BS}{BS}txt{Enter}{Down}", "{F3}", "{BS}{BS}{BS}mod{Enter}"});
  ASSERT_EQ(out.pauses.size(), 3u);
  EXPECT_EQ(out.pauses[0].mask, "*.txt");
  EXPECT_EQ(out.pauses[0].count, 5) << "[DRIVES] . .. Music notes.txt";
  // The prompt inside the window: box at window (4,4), the field at window (21,5).
  const Pause& prompt = out.pauses[1];
  EXPECT_EQ(prompt.Text(9, 24, 15), "Enter filemask:");
  EXPECT_EQ(prompt.Text(9, 40, 12), "*.txt       ");
  EXPECT_EQ(prompt.Attribute(9, 40), 0x1F);
  const Pause& after = out.pauses[2];
  EXPECT_EQ(after.mask, "*.mod");
  // A new mask starts the list at slot 1 with the highlight on it, not on "." as opening does.
  EXPECT_EQ(after.top, 1);
  EXPECT_EQ(after.cursorRow, 0);
  EXPECT_EQ(after.highlighted, "[DRIVES]");
  const std::vector<std::string> rows{"[DRIVES]", ".", "..", "Music", "SONG.MOD", "tune.mod", ""};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(after.RowName(row), rows[static_cast<size_t>(row)]) << row;
  EXPECT_NE(after.PathLine().find("/*.mod"), std::string::npos) << after.PathLine();
  EXPECT_TRUE(after.OutsideWindowUntouched());
}

TEST(FileRequester, DrivesListsThePlacesAndEnterGoesThere) {
  TempTree tree;
  MakeFive(tree);
  tree.Dir("home");
  tree.Dir("media");
  tree.Dir("media/STICK");
  tree.Dir("media/Card");
  tree.Dir("media/.trash");
  tree.File("media/not-a-medium", 1);
  tree.Dir("media/a-medium-with-a-name-longer-than-the-row");
  Session session(tree.Path(kFive));
  // The fields are the home directory, the start directory, the folders that hold media and the
  // examples folder, which is not given here. A media folder that does not exist adds no place.
  session.state.places = {tree.Path("home"), tree.Path(kFive), {tree.Path("media"), tree.Path("no-such-folder")}, ""};
  // PgUp reaches "[DRIVES]" and Enter opens the places; two Downs and Enter take the third of
  // them. The last script opens the places again, and its second Enter takes the first one, "/".
  const Outcome out = session.Run("*.fnk", {"{Enter}", "{PgUp}{Enter}", "{Down*2}{Enter}", "{PgUp}{Enter}{Enter}"});
  ASSERT_EQ(out.pauses.size(), 4u);
  const Pause& places = out.pauses[1];
  const std::vector<std::string> expected{"/", tree.Path("home"), tree.Path(kFive), tree.Path("media/a-medium-with-a-name-longer-than-the-row"),
                                          tree.Path("media/Card"), tree.Path("media/STICK")};
  ASSERT_EQ(places.count, static_cast<int>(expected.size()));
  EXPECT_EQ(places.top, 1);
  EXPECT_EQ(places.cursorRow, 0);
  EXPECT_EQ(places.highlighted, "/");
  for (int row = 0; row < places.count; ++row) {
    // A place is a full path, so it is cut at its start and keeps the end, the part that tells
    // places apart; names in a directory are cut at the end instead.
    EXPECT_EQ(places.RowName(row), FitKeepingEnd(expected[static_cast<size_t>(row)], 25)) << row;
    EXPECT_EQ(places.Text(7 + row, 47, 10), "  <DEVICE>") << row;
  }
  EXPECT_EQ(places.PathLine(), out.pauses[0].PathLine()) << "the path line stays";
  EXPECT_TRUE(places.OutsideWindowUntouched());
  // Showing the places does not move the machine: the current directory changes when one of them
  // is entered.
  EXPECT_EQ(places.currentDirectory, tree.Path(kFive));

  // The third place is the start directory: its list again, from the top.
  const Pause& start = out.pauses[2];
  EXPECT_EQ(start.currentDirectory, tree.Path(kFive));
  EXPECT_EQ(start.count, 6);
  EXPECT_EQ(start.top, 1);
  EXPECT_EQ(start.highlighted, "[DRIVES]");

  // "/": the path line shows "/" alone, and nothing of the longer path before it.
  const Pause& root = out.pauses[3];
  EXPECT_EQ(root.currentDirectory, "/");
  EXPECT_EQ(root.PathLine(), "/" + std::string(29, '\xDB'));
  EXPECT_EQ(root.Attribute(16, 29), 0x37);
  EXPECT_NE(root.RowName(1), ".") << "no dot entries at the root";
  EXPECT_EQ(out.currentDirectory, "/") << "the requester leaves the machine where the user went";
}

TEST(FileRequester, DotDotShowsTheParentFromTheTop) {
  TempTree tree;
  MakeFive(tree);
  tree.Dir(std::string(kFive) + "/Music/inner");
  Session session(tree.Path(std::string(kFive) + "/Music"));
  // Music is opened on ".", one Down reaches "..", and the pause there lets the highlight be
  // checked before Enter leaves for the parent.
  const Outcome out = session.Run("*.fnk", {"{Enter}{Down}", "{Enter}"});
  ASSERT_EQ(out.pauses.size(), 2u);
  EXPECT_EQ(out.pauses[0].highlighted, "..");
  const Pause& parent = out.pauses[1];
  EXPECT_EQ(parent.currentDirectory, tree.Path(kFive));
  EXPECT_EQ(parent.top, 1);
  EXPECT_EQ(parent.cursorRow, 0);
  EXPECT_EQ(parent.highlighted, "[DRIVES]");
  EXPECT_EQ(parent.count, 6);
  EXPECT_EQ(parent.PathLine().substr(0, 29), FitKeepingEnd(tree.Path(kFive) + "/*.fnk", 29));
  EXPECT_EQ(out.result, false);
  EXPECT_EQ(out.currentDirectory, tree.Path(kFive)) << "Esc leaves the directory where it is";
  EXPECT_TRUE(out.screenRestored);
}

TEST(FileRequester, EnterOnAFileInAnotherDirectoryReturnsItsFullPath) {
  TempTree tree;
  tree.Dir("top");
  tree.Dir("top/sub");
  tree.File("top/sub/song.fnk", 10);
  tree.File("top/sub/other.fnk", 10);
  Session session(tree.Path("top"));
  // "ab" puts the highlight on sub, the last entry, so the two Downs cannot go further and Enter
  // opens it. The last script chooses a file and so closes the requester, which is why three
  // scripts give two pauses.
  const Outcome out = session.Run("*.fnk", {"{Enter}ab", "{Down*2}{Enter}", "song{Enter}"});
  ASSERT_EQ(out.pauses.size(), 2u);
  EXPECT_EQ(out.pauses[1].typed, "") << "entering a directory empties the typed name";
  EXPECT_EQ(out.pauses[1].highlighted, "[DRIVES]");
  EXPECT_EQ(out.pauses[1].FileLine().substr(0, 8), "[DRIVES]");
  EXPECT_EQ(out.result, true);
  // The name comes back whole, with its directory, though only "song" was typed: Enter takes the
  // highlighted entry.
  EXPECT_EQ(out.name, tree.Path("top/sub/song.fnk"));
  EXPECT_EQ(out.currentDirectory, tree.Path("top/sub"));
  EXPECT_TRUE(out.screenRestored);
  EXPECT_EQ(session.machine.Con().ConsoleWhere(), (platform::ConsolePosition{1, 1}));
}

// Typed text with a "/" or a leading "~" is a path: it keeps its case and Enter acts on it.
TEST(FileRequester, TypedPathsGoToADirectoryOpenAFileOrSayTheyLeadNowhere) {
  TempTree tree;
  for (const char* dir : {"start", "Other", "Other/Deep", "home", "home/Songs"}) tree.Dir(dir);
  tree.File("Other/Deep/Tune.fnk", 10);
  struct Case {
    const char* name;
    std::string keys;
    bool result;                 // false: still open after the keys (then left with Esc)
    std::string chosen;          // the file chosen, or the directory the requester shows
    std::string fileLine;        // with the requester still open: the file line's start
    int bells;
  };
  const std::string absolute = tree.Path("Other/Deep");
  const Case cases[] = {
      {"Directory", "{Enter}" + absolute + "{Enter}", false, absolute, "[DRIVES]", 0},
      {"RelativeDirectory", "{Enter}../Other/{Enter}", false, tree.Path("Other"), "[DRIVES]", 0},
      {"File", "{Enter}" + absolute + "/Tune.fnk{Enter}", true, tree.Path("Other/Deep/Tune.fnk"), "", 0},
      {"Home", "{Enter}~/Songs{Enter}", false, tree.Path("home/Songs"), "[DRIVES]", 0},
      {"HomeAlone", "{Enter}~{Enter}", false, tree.Path("home"), "[DRIVES]", 0},
      {"Missing", "{Enter}../Nowhere/x.fnk{Enter}", false, tree.Path("start"), "Not found: ../Nowhere/x.fnk", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(tree.Path("start"));
    // "~" is resolved with the home directory in the session's places, so the test points it into
    // its own tree and does not depend on the user's home.
    session.state.places.homeDirectory = tree.Path("home");
    const Outcome out = session.Run("*.fnk", {c.keys});
    EXPECT_EQ(out.result, c.result);
    // A chosen file closes the requester and leaves no pause to look at, so the checks for such a
    // case end here.
    if (c.result) {
      EXPECT_EQ(out.name, c.chosen);
      continue;
    }
    ASSERT_EQ(out.pauses.size(), 1u);
    const Pause& p = out.pauses[0];
    EXPECT_EQ(p.currentDirectory, c.chosen);
    // After a move the file line shows the highlighted "[DRIVES]"; the missing path leaves its
    // message there, rings the bell once and stays in start.
    EXPECT_EQ(p.FileLine().substr(0, c.fileLine.size()), c.fileLine);
    EXPECT_EQ(p.bells, c.bells);
  }
}

TEST(FileRequester, ATypedPathKeepsItsCaseAndHomeAndEndReachTheEnds) {
  TempTree tree;
  MakeLong(tree);
  Session session(tree.Path("long"));
  // The two dots are searched like a name and put the highlight on "..". The keys between empty
  // the typed path, so "f0" starts a new text and is searched in upper case.
  const Outcome out = session.Run("*.fnk", {"{Enter}../Long/F", "{End}", "{Home}", "f0"});
  ASSERT_EQ(out.pauses.size(), 4u);
  EXPECT_EQ(out.pauses[0].typed, "../Long/F");
  EXPECT_EQ(out.pauses[0].FileLine().substr(0, 9), "../Long/F");
  EXPECT_EQ(out.pauses[0].highlighted, "..") << "where \"..\" put it: from the \"/\" on nothing moves";
  EXPECT_EQ(out.pauses[1].highlighted, "F28.FNK");
  EXPECT_EQ(out.pauses[1].cursorRow, 6);
  EXPECT_EQ(out.pauses[2].highlighted, "[DRIVES]");
  EXPECT_EQ(out.pauses[2].top, 1);
  EXPECT_EQ(out.pauses[3].typed, "F0") << "a name without a path is upper case as before";
  EXPECT_EQ(out.pauses[3].highlighted, "F01.FNK");
}

TEST(FileRequester, ALongNameIsCutOnScreenAndOpenedWhole) {
  TempTree tree;
  tree.Dir("long-names");
  const std::string name = "a-very-long-name-of-a-song-that-goes-on-and-on.fnk";
  tree.File("long-names/" + name, 1234567);
  tree.Dir("long-names/a-directory-whose-name-is-long-too");
  Session session(tree.Path("long-names"));
  // The five slots fit the window, so it opens on "."; two Downs reach the directory in slot 4 and
  // one more the song in slot 5.
  const Outcome out = session.Run("*.fnk", {"{Enter}{Down*2}", "{Down}", "{Enter}"});
  ASSERT_GE(out.pauses.size(), 2u);
  const Pause& dir = out.pauses[0];
  EXPECT_EQ(dir.RowName(dir.cursorRow), FitKeepingStart("a-directory-whose-name-is-long-too", 25));
  EXPECT_EQ(dir.Text(7 + dir.cursorRow, 47, 10), "     <DIR>");
  const Pause& file = out.pauses[1];
  EXPECT_EQ(file.highlighted, name);
  // Rows have 25 cells for a name, 24 characters and the mark; the file line has 30, with 28
  // characters, the mark and a blank. The size is set right in its ten cells.
  EXPECT_EQ(file.RowName(file.cursorRow), name.substr(0, 24) + kCutAtEnd);
  EXPECT_EQ(file.Text(7 + file.cursorRow, 47, 10), "   1234567");
  EXPECT_EQ(file.FileLine(), name.substr(0, 28) + kCutAtEnd + " ");
  EXPECT_TRUE(file.OutsideWindowUntouched());
  EXPECT_EQ(out.result, true);
  EXPECT_EQ(out.name, tree.Path("long-names/" + name));
}

TEST(FileRequester, NamesOutsideTheCharacterSetShowASubstituteAndOpenByTheirBytes) {
  TempTree tree;
  tree.Dir("utf");
  const std::string cafe = "caf\xC3\xA9-\xC3\xBC.fnk";                      // café-ü.fnk
  const std::string song = "\xE6\x97\xA5\xE6\x9C\xAC.fnk";                  // 日本.fnk
  const std::string bad = "bad-\xFF.fnk";                                   // not UTF-8
  const std::string tab = "tab\there.fnk";
  for (const auto& n : {cafe, song, bad, tab}) tree.File("utf/" + n, 1);
  Session session(tree.Path("utf"));
  const Outcome out = session.Run("*.fnk", {"{Enter}", "c{Enter}"});
  ASSERT_EQ(out.pauses.size(), 1u);
  const Pause& p = out.pauses[0];
  // Characters of the screen's set show as its codes, é as 0x82 and ü as 0x81 in code page 437.
  // Others show one "?" each, counted in characters: the six UTF-8 bytes of the last name's stem
  // give two. The byte that is not UTF-8 and the tab give one each.
  const std::vector<std::string> rows{"[DRIVES]", ".", "..", "bad-?.fnk", "caf\x82-\x81.fnk", "tab?here.fnk", "??.fnk"};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(p.RowName(row), rows[static_cast<size_t>(row)]) << row;
  EXPECT_EQ(out.result, true);
  // The path holds the bytes of the file's name, not the codes on screen; a path made from the
  // shown text would not name this file.
  EXPECT_EQ(out.name, tree.Path("utf/" + cafe));
}

TEST(FileRequester, ADirectoryThatCannotBeEnteredSaysWhyAndTheListStays) {
  TempTree tree;
  tree.Dir("here");
  tree.Dir("here/gone");
  tree.Dir("here/locked");
  tree.File("here/song.fnk", 1);
  struct Case {
    const char* typed;
    const char* reason;
  } cases[] = {{"gone", "path not found"}, {"locked", "access denied"}};
  // Each turn puts both folders back at its end, since the callback removes one and locks the
  // other whichever case runs; the second case needs them as they were.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (std::string(c.typed) == "locked" && ::geteuid() == 0) continue;  // root enters anything
    Session session(tree.Path("here"));
    // Run calls the function at each pause with its number. Pause 0 comes after the name is typed
    // and before Enter, so the directory is in the list but can no longer be entered.
    const Outcome out = session.Run("*.fnk", {std::string("{Enter}") + c.typed, "{Enter}", "{Down}"},
                                    [&](size_t pause) {
                                      if (pause != 0) return;
                                      // Removed or locked while the requester shows it.
                                      ::rmdir(tree.Path("here/gone").c_str());
                                      ::chmod(tree.Path("here/locked").c_str(), 0);
                                    });
    ASSERT_EQ(out.pauses.size(), 3u);
    const Pause& before = out.pauses[0];
    const Pause& refused = out.pauses[1];
    const std::string said = std::string("Cannot open: ") + c.reason;
    // The message is filled to the 30 cells of the line, so nothing of the typed name shows behind
    // it.
    EXPECT_EQ(refused.FileLine(), said + std::string(30 - said.size(), ' '));
    EXPECT_EQ(refused.bells, before.bells + 1);
    EXPECT_EQ(refused.currentDirectory, tree.Path("here"));
    EXPECT_EQ(refused.count, before.count);
    EXPECT_EQ(refused.top, before.top);
    EXPECT_EQ(refused.highlighted, c.typed);
    const Pause& next = out.pauses[2];
    EXPECT_EQ(next.FileLine().substr(0, next.highlighted.size()), next.highlighted)
        << "the next key shows names again";
    ::mkdir(tree.Path("here/gone").c_str(), 0755);
    ::chmod(tree.Path("here/locked").c_str(), 0755);
  }
}

TEST(FileRequester, OpensInADirectoryRemovedMeanwhile) {
  TempTree tree;
  tree.Dir("parent");
  tree.Dir("parent/gone");
  tree.File("parent/song.fnk", 1);
  Session session(tree.Path("parent/gone"));
  ::rmdir(tree.Path("parent/gone").c_str());
  // With nothing to read the list still holds "[DRIVES]", "." and "..", so the user has a way out:
  // the highlight opens on ".", one Down reaches ".." and Enter goes to the parent.
  const Outcome out = session.Run("*.fnk", {"{Enter}", "{Down}{Enter}"});
  ASSERT_EQ(out.pauses.size(), 2u);
  const Pause& p = out.pauses[0];
  EXPECT_EQ(p.count, 3) << "[DRIVES] . ..";
  EXPECT_EQ(p.FileLine().substr(0, 27), "Cannot open: path not found");
  EXPECT_EQ(p.bells, 1);
  const Pause& up = out.pauses[1];
  EXPECT_EQ(up.currentDirectory, tree.Path("parent"));
  EXPECT_EQ(up.count, 4) << "[DRIVES] . .. song.fnk, nothing of gone";
}

TEST(FileRequester, EnterBeyondTheEndOfAListDoesNothing) {
  TempTree tree;
  MakeFive(tree);
  Session session(tree.Path(kFive));
  session.state.places = {};
  // The places list holds "/" alone; a typed letter puts the highlight on the empty row below.
  const Outcome out = session.Run("*.fnk", {"{Enter}{PgUp}{Enter}x", "{Enter}"});
  ASSERT_EQ(out.pauses.size(), 2u);
  EXPECT_EQ(out.pauses[0].count, 1);
  EXPECT_EQ(out.pauses[0].cursorRow, 1);
  EXPECT_EQ(out.pauses[0].highlighted, "");
  EXPECT_EQ(out.pauses[1].count, 1) << "still the places";
  EXPECT_EQ(out.pauses[1].currentDirectory, tree.Path(kFive));
  EXPECT_EQ(out.result, false);
}

TEST(FileRequester, AHundredThousandEntriesListInFull) {
  // On Linux /dev/shm is held in memory, so a hundred thousand files can be made there without
  // waiting for a disk.
  TempTree tree("/dev/shm");
  tree.Dir("many");
  for (int i = 0; i < 100000; ++i) {
    char name[32];
    // Six digits with leading zeros make the name order the number order, so the last file made is
    // the last entry.
    std::snprintf(name, sizeof name, "many/S%06d.FNK", i);
    tree.File(name);
  }
  Session session(tree.Path("many"));
  // 20000 pages of seven are 140000 slots, more than the 100003 there are, so the highlight ends
  // on the last entry with top at 99997. The typed name then has to find one entry in the whole
  // list.
  const Outcome out = session.Run("*.fnk", {"{Enter}{PgDn*20000}", "s099990"});
  ASSERT_EQ(out.pauses.size(), 2u);
  EXPECT_EQ(out.pauses[0].count, 100003);
  EXPECT_EQ(out.pauses[0].highlighted, "S099999.FNK");
  EXPECT_EQ(out.pauses[0].top, 100003 - 6);
  EXPECT_EQ(out.pauses[1].highlighted, "S099990.FNK");
  EXPECT_TRUE(out.screenRestored);
}

}  // namespace
}  // namespace fennick::filereq::testing
