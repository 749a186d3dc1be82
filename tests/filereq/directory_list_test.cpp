// The requester's list: what a directory lists and in what order, the dot entries, the places
// behind "[DRIVES]", and the name search.
#include "filereq/directory_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "filereq/requester_session.h"

namespace fennick::filereq {
namespace {

using testing::TempTree;

std::vector<std::string> Names(const DirList& list) {
  std::vector<std::string> names;
  for (const auto& e : list.entries) names.push_back(e.name);
  return names;
}

TEST(DirectoryList, ListsDirectoriesAndMatchingFilesInFoldedOrder) {
  TempTree tree;
  // The mask leaves out notes.txt and "fnk", which has no dot; names that start with a dot are
  // hidden. A link is listed as what it points to, while the broken link and the pipe made below
  // do not appear.
  for (const char* name : {"b.fnk", "A.FNK", "a.fnk", "SONG.FNK", "song.fnk", "_x.fnk", "Z.fnk", "10.fnk",
                           "notes.txt", ".x.fnk", "fnk"}) {
    tree.File(name, 4);
  }
  for (const char* name : {"Bdir", "adir", ".hidden", "readonly"}) tree.Dir(name);
  ::chmod(tree.Path("readonly").c_str(), 0555);
  ::symlink(tree.Path("adir").c_str(), tree.Path("linked-dir").c_str());
  ::symlink("b.fnk", tree.Path("linked.fnk").c_str());
  ::symlink("nowhere", tree.Path("broken.fnk").c_str());
  ::mkfifo(tree.Path("pipe.fnk").c_str(), 0644);

  platform::Dos dos(tree.Root());
  DirList list;
  ASSERT_EQ(ReadDirectory(dos, "*.fnk", list), 0);
  // The order compares names as upper case: "_" comes after "Z" there, so _x.fnk is last, though
  // in lower case it would come before "z". Names equal but for case go by their bytes, A.FNK
  // before a.fnk.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"[DRIVES]", ".", "..", "10.fnk", "A.FNK", "a.fnk", "adir",
                                                   "b.fnk", "Bdir", "linked-dir", "linked.fnk", "readonly",
                                                   "SONG.FNK", "song.fnk", "Z.fnk", "_x.fnk"}));
  for (const auto& e : list.entries) {
    const bool dir = e.name == "." || e.name == ".." || e.name == "adir" || e.name == "Bdir" ||
                     e.name == "linked-dir" || e.name == "readonly";
    EXPECT_EQ(e.IsDirectory(), dir) << e.name;
    EXPECT_EQ(e.IsFile(), !dir && e.name != "[DRIVES]") << e.name;
    if (e.IsFile()) {
      DirEntry entry = e;
      EXPECT_EQ(EntrySize(dos, entry), 4u) << e.name;
    }
  }
  // Slots count from 1, so slot 1 is entries[0].
  EXPECT_TRUE(list.Slot(1).IsDrives());
}

TEST(DirectoryList, TheRootHasNoDotEntriesAndAFailedReadKeepsTheList) {
  platform::Dos root("/");
  DirList list;
  ASSERT_EQ(ReadDirectory(root, "*.*", list), 0);
  for (const auto& e : list.entries) {
    EXPECT_NE(e.name, ".");
    EXPECT_NE(e.name, "..");
  }

  TempTree tree;
  tree.Dir("gone");
  platform::Dos dos(tree.Path("gone"));
  ASSERT_EQ(ReadDirectory(dos, "*.fnk", list), 0);
  const std::vector<std::string> before = Names(list);
  ::rmdir(tree.Path("gone").c_str());
  // The directory is removed after the first read, so this one fails with its DOS error code and
  // must leave the entries of the first read in place.
  EXPECT_EQ(ReadDirectory(dos, "*.fnk", list), platform::dos_error::kPathNotFound);
  EXPECT_EQ(Names(list), before);
}

TEST(DirectoryList, PlacesComeInOrderEachOnceWithTheMediaInside) {
  TempTree tree;
  tree.Dir("home");
  tree.Dir("media");
  for (const char* name : {"media/stick", "media/Card", "media/.hidden", "run"}) tree.Dir(name);
  tree.File("media/file", 1);
  platform::Dos dos(tree.Root());
  DirList list;
  // Home and start directory are the same here and show once. The media folders are replaced by
  // the directories in them, and a trailing slash is not doubled; the missing, the childless and
  // the empty one add nothing, nor do the hidden folder and the plain file.
  BuildDriveList(dos,
                 Places{tree.Path("home"), tree.Path("home"),
                        {tree.Path("media") + "/", tree.Path("missing"), tree.Path("run"), ""}, ""},
                 list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"/", tree.Path("home"), tree.Path("media/Card"),
                                                   tree.Path("media/stick")}));
  for (const auto& e : list.entries) EXPECT_TRUE(e.IsPlace()) << e.name;

  // The program's examples follow the start directory, ahead of the media.
  tree.Dir("examples");
  BuildDriveList(dos, Places{tree.Path("home"), tree.Path("run"), {tree.Path("media")}, tree.Path("examples")}, list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"/", tree.Path("home"), tree.Path("run"), tree.Path("examples"),
                                                   tree.Path("media/Card"), tree.Path("media/stick")}));

  BuildDriveList(dos, Places{}, list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"/"}));
}

TEST(DirectoryList, LocateNameFindsWhereANameIsOrWouldBe) {
  DirList list;
  for (const char* name : {"[DRIVES]", ".", "..", "APPLE", "SONG1.FNK", "song2.fnk", "ZED"}) {
    list.entries.push_back(DirEntry{name, 0, 0});
  }
  // A name that is missing gets the slot of the first entry not below it, or the last slot if it
  // is past them all (ZZZ gives 7); an empty name gives 2. The order ignores case but found does
  // not: SONG2.FNK lands on song2.fnk, slot 6, and is not found.
  struct Case {
    const char* name;
    int slot;
    bool found;
  } cases[] = {{"", 2, false},          {".", 2, true},           {"A", 4, false},
               {"SONG", 5, false},      {"SONG1.FNK", 5, true},   {"SONG2", 6, false},
               {"SONG2.FNK", 6, false}, {"ZED", 7, true},         {"ZZZ", 7, false}};
  for (const auto& c : cases) {
    const Located at = LocateName(list, c.name);
    EXPECT_EQ(at.slot, c.slot) << c.name;
    EXPECT_EQ(at.found, c.found) << c.name;
  }
  DirList drivesOnly;
  drivesOnly.entries.push_back(DirEntry{"[DRIVES]", 0, kind::kDrives});
  EXPECT_EQ(LocateName(drivesOnly, "X").slot, 2) << "never slot 1, even past the end";
}

}  // namespace
}  // namespace fennick::filereq
