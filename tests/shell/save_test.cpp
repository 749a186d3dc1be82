// Alt-S: the "Filename: " prompt, the version 1 image on disk, Esc, and saves that fail without
// costing the song or an old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/pattern_store.h"
#include "platform/keys.h"
#include "song/module_file.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using testing::Harness;

// A fresh directory per test, removed afterwards (short enough for the 60-column field).
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fnk-save-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    h.BootAndRun();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Save(const std::string& name) { h.Ext(key::kAltS).Type(name).Key(key::kEnter).Run(); }

  std::string dir_;
  Harness h;
};

TEST_F(SaveTest, PromptOnRowFourWithTheFieldAtColumn11) {
  h.Ext(key::kAltS).Type("ab").Run();
  EXPECT_EQ(h.Text(4, 1, 12), "Filename: ab");
  EXPECT_EQ(h.Cursor().row, 3);
  EXPECT_EQ(h.Cursor().column, 12);  // 0-based: after the two typed characters
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 6);
  h.Key(key::kEsc).Run();
}

TEST_F(SaveTest, ThreePatternsGiveTheVersionOneImage) {
  auto& t = h.tracker;
  editor::EnsurePattern(t, 2);
  t.song.Patterns[2].At(63, 8) = song::PatternCell{36, 31, 15, 1, 15};
  t.song.OrderList = {};
  t.song.OrderList[1] = 2;
  t.song.OrderList[254] = 1;
  t.song.OrderList[255] = 7;  // not part of the file
  t.song.SongLength = 3;
  t.song.RestartPosition = 1;
  t.song.FrameRate = 0x0146;
  t.song.NameNumber(1).length = 4;
  t.song.NameNumber(1).characters[0] = 'B';
  // An edit of the work copy, not yet in the store: the save writes it back first.
  t.editor.WorkPattern.At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};

  Save(PathOf("three.fnk"));
  std::vector<uint8_t> bytes = Bytes(PathOf("three.fnk"));
  ASSERT_EQ(bytes.size(), 9743u);
  EXPECT_EQ(bytes, song::WriteModule(t.song));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FnKt");
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[346], 4);  // name 1's length byte
  EXPECT_EQ(bytes[347], 'B');
  EXPECT_EQ(bytes[842 + 1], 2);
  EXPECT_EQ(bytes[842 + 254], 1);
  EXPECT_EQ(bytes[1097], 3);  // PatternCount, little-endian
  EXPECT_EQ(bytes[1098], 0);
  EXPECT_EQ(bytes[1099], 3);  // SongLength
  EXPECT_EQ(bytes[1100], 1);  // RestartPosition
  EXPECT_EQ(bytes[1101], 0x46);  // FrameRate, little-endian
  EXPECT_EQ(bytes[1102], 0x01);
  EXPECT_EQ(bytes[1103], 13);  // pattern 0, row 0, channel 0: the work copy's edit
  EXPECT_EQ(bytes[1104], 1);
  const size_t lastCell = 1103 + 2 * 2880 + 63 * 45 + 8 * 5;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + lastCell, bytes.end()),
            (std::vector<uint8_t>{36, 31, 15, 1, 15}));
  // What was written stands on the message row until the next key, which still does its work.
  const std::string said = "Saved " + PathOf("three.fnk") + ", 9 743 bytes";
  EXPECT_EQ(h.Text(4, 1, 70), said + std::string(70 - said.size(), ' '));
  EXPECT_EQ(h.Cursor().row, 15);
  EXPECT_EQ(h.host.Bells(), 0);
  h.Ext(key::kDown).Run();
  EXPECT_EQ(h.Text(4, 1, 70), std::string(70, ' '));
  EXPECT_EQ(h.tracker.editor.CursorRow, 1);
}

TEST_F(SaveTest, ANoteTypedInEditModeIsInTheFile) {
  // Space, then q w e r t on the note keyboard: C-2 D-2 E-2 F-2 G-2 down channel 0.
  h.Type(" qwert").Run();
  Save(PathOf("melody.fnk"));
  std::vector<uint8_t> bytes = Bytes(PathOf("melody.fnk"));
  ASSERT_EQ(bytes.size(), 1103u + 2880u);
  const uint8_t notes[] = {13, 15, 17, 18, 20};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(bytes[1103 + row * 45], notes[row]) << row;
    EXPECT_EQ(bytes[1103 + row * 45 + 1], 1) << row;
  }
  EXPECT_EQ(std::count_if(bytes.begin() + 1103, bytes.end(), [](uint8_t b) { return b != 0; }), 10);
}

TEST_F(SaveTest, OverwritesAnExistingFileWithoutAsking) {
  { std::ofstream(PathOf("old.fnk")) << std::string(20000, 'x'); }
  Save(PathOf("old.fnk"));
  EXPECT_EQ(Bytes(PathOf("old.fnk")), song::WriteModule(h.tracker.song));
  EXPECT_EQ(h.Text(4, 1, 24).substr(0, 6), "Saved ");
}

TEST_F(SaveTest, EscCreatesNoFileAndErasesTheRow) {
  h.Ext(key::kAltS).Type(PathOf("never.fnk")).Key(key::kEsc).Run();
  EXPECT_FALSE(fs::exists(PathOf("never.fnk")));
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_EQ(h.Cursor().row, 15);
}

TEST_F(SaveTest, AnEmptyNameWritesNothing) {
  h.Ext(key::kAltS).Key(key::kEnter).Run();
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_EQ(h.host.Bells(), 0);
  EXPECT_FALSE(h.Ended());
}

enum class Failure { MissingDirectory, FullDisk, ReadOnlyDirectory, NameIsADirectory, LinkLoop };

struct FailureCase {
  const char* name;
  Failure failure;
  const char* reason;
};

class FailedSave : public SaveTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedSave, SaysWhyAndKeepsTheSongAndTheOldFile) {
  const FailureCase& c = GetParam();
  std::string target;
  std::string oldFile;  // a file whose bytes must survive
  switch (c.failure) {
    case Failure::MissingDirectory:
      target = PathOf("no/dir/s.fnk");
      break;
    case Failure::FullDisk:
      if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
      target = "/dev/full";
      break;
    case Failure::ReadOnlyDirectory:
      if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
      target = oldFile = PathOf("song.fnk");
      { std::ofstream(oldFile) << "old contents"; }
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
      break;
    case Failure::NameIsADirectory:
      target = PathOf("folder");
      fs::create_directory(target);
      break;
    case Failure::LinkLoop:
      target = PathOf("loop.fnk");
      fs::create_symlink("loop.fnk", target);
      break;
  }
  auto& t = h.tracker;
  t.editor.WorkPattern.At(1, 1).note = 20;
  editor::EnsurePattern(t, 1);
  t.song.SongLength = 9;
  const std::vector<uint8_t> before = [&] {
    editor::StoreWorkPattern(t);
    return song::WriteModule(t.song);
  }();

  Save(target);
  // One line naming the file and the reason, with a beep, waiting for a key.
  const std::string message = "Cannot save " + target + ": " + c.reason + " - press a key";
  EXPECT_EQ(h.Text(4, 1, static_cast<int>(message.size())), message);
  EXPECT_EQ(h.Attribute(4, 1), 15);
  EXPECT_EQ(h.host.Bells(), 1);
  EXPECT_FALSE(h.Ended());
  EXPECT_EQ(song::WriteModule(t.song), before);
  EXPECT_EQ(t.editor.WorkPattern.At(1, 1).note, 20);
  if (!oldFile.empty()) {
    std::vector<uint8_t> old = Bytes(oldFile);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }

  // Any key clears the line; the program goes on with the song as it was.
  h.Ext(key::kF1).Run();
  EXPECT_EQ(h.host.KeysLeft(), 0u);
  h.Key(key::kEsc).Run();  // the F1 was taken whole: this Esc is an ordinary key again
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_EQ(h.Cursor().row, 15);
  EXPECT_FALSE(h.Ended());
  EXPECT_EQ(song::WriteModule(t.song), before);

  // And a save to a good name works afterwards.
  if (c.failure == Failure::ReadOnlyDirectory) fs::permissions(dir_, fs::perms::owner_all);
  Save(PathOf("good.fnk"));
  EXPECT_EQ(Bytes(PathOf("good.fnk")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FailedSave,
    ::testing::Values(FailureCase{"MissingDirectory", Failure::MissingDirectory, "path not found"},
                      FailureCase{"FullDisk", Failure::FullDisk, "disk full"},
                      FailureCase{"ReadOnlyDirectory", Failure::ReadOnlyDirectory, "access denied"},
                      FailureCase{"NameIsADirectory", Failure::NameIsADirectory, "access denied"},
                      FailureCase{"LinkLoop", Failure::LinkLoop, "symbolic link loop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, ALongNameIsShortenedInTheMessage) {
  const std::string name = PathOf("missing/" + std::string(60 - dir_.size() - 9, 'n'));
  ASSERT_EQ(name.size(), 60u);
  Save(name);
  const std::string row = h.Row(4);
  // The name loses its middle; its start, its own last part and the whole reason stay.
  const std::string base = name.substr(name.rfind('/') + 1);
  EXPECT_EQ(row.substr(0, 14), "Cannot save " + name.substr(0, 2)) << row;
  EXPECT_NE(row.find(".../" + base + ": path not found"), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.find_last_not_of(' ') - 32, 33), "nnn: path not found - press a key") << row;
  h.Key(key::kEsc).Run();
}

TEST_F(SaveTest, ControlCodesOfTheNameStayOnTheMessageRow) {
  // Ctrl-G and Ctrl-Enter are characters of the field like any other; the message names them
  // without ringing or moving to the instrument line.
  const std::string row5 = h.Row(5);
  h.Ext(key::kAltS).Type(PathOf("missing/a")).Key(7).Key(10).Type("b").Key(key::kEnter).Run();
  EXPECT_EQ(h.host.Bells(), 1);
  EXPECT_EQ(h.Row(5), row5);
  const std::string row4 = h.Row(4);
  EXPECT_EQ(row4.find("Cannot save " + PathOf("missing/a") + "\u2022\u25D9b: path not found"), 0u)
      << row4;
  h.Key(key::kEsc).Run();
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_EQ(h.Row(5), row5);
}

}  // namespace
}  // namespace fennick
