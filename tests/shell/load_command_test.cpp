// Alt-L and Ctrl-L through the file requester in the running tracker: the chosen song replaces
// the one in memory (what the load mended is said), a file the library refuses leaves the song
// exactly as it was; a MOD brings its patterns; the machine's directory stays where the user
// went.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "song/module_file.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using testing::Harness;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

class LoadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fnk-load-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ + "/songs");
    song::Song s;
    s.Patterns.slots[0] = std::make_unique<song::Pattern>();
    s.Patterns.slots[1] = std::make_unique<song::Pattern>();
    s.Patterns.PatternCount = 2;
    s.Patterns[0].At(3, 4) = song::PatternCell{25, 2, 0, 0, 0};
    s.Instruments.fill(song::DefaultInstrument);
    s.InstrumentNumber(2)[song::Instrument::CarScaleLevel] = 5;
    s.SongLength = 2;
    s.OrderList[1] = 1;
    s.FrameRate = 70;
    song_ = song::WriteModule(s);
    WriteBytes(dir_ + "/songs/tune.fnk", song_);
    std::vector<uint8_t> cut = song_;
    cut.resize(2000);
    WriteBytes(dir_ + "/songs/cut.fnk", cut);
    ASSERT_EQ(h.machine.Files().ChangeDirectory(dir_), 0);
    h.BootAndRun();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
  std::vector<uint8_t> song_;
  Harness h;
};

TEST_F(LoadCommandTest, AltLOpensTheChosenSongAndTheDirectoryStaysWhereTheUserWent) {
  const std::string row6 = h.Row(6);
  // Accept the mask, into "songs" (typed search), then the file.
  h.Ext(key::kAltL).Run();
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 2);
  h.Key(key::kEnter).Type("SONGS").Key(key::kEnter).Type("TUNE").Key(key::kEnter).Run();
  EXPECT_EQ(song::WriteModule(h.tracker.song), song_);
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(3, 4), (song::PatternCell{25, 2, 0, 0, 0}));
  EXPECT_EQ(h.tracker.editor.OrderCursor, 0);
  EXPECT_EQ(h.machine.TimerDivisor(), 1193180u / 70u);
  EXPECT_EQ(h.machine.Files().CurrentDirectory(), dir_ + "/songs");
  EXPECT_EQ(h.Text(2, 18, 20), "  2");  // the song length in the header
  EXPECT_EQ(h.Row(6), row6);
}

TEST_F(LoadCommandTest, AFileTheLibraryRefusesLeavesTheSongAsItWas) {
  h.tracker.editor.WorkPattern.At(0, 0) = song::PatternCell{1, 1, 0, 0, 0};
  const auto before = song::WriteModule(h.tracker.song);
  const auto work = h.tracker.editor.WorkPattern;
  h.Ext(key::kAltL).Key(key::kEnter).Type("SONGS").Key(key::kEnter).Type("CUT").Key(key::kEnter).Run();
  const std::string row4 = h.Row(4);
  EXPECT_NE(row4.find("cut.fnk"), std::string::npos) << row4;
  EXPECT_NE(row4.find("press a key"), std::string::npos) << row4;
  h.Key(key::kSpace).Run();
  EXPECT_EQ(song::WriteModule(h.tracker.song), before);
  EXPECT_EQ(h.tracker.editor.WorkPattern, work);
}

TEST_F(LoadCommandTest, EscInTheRequesterChangesNothing) {
  const auto before = song::WriteModule(h.tracker.song);
  h.Ext(key::kAltL).Key(key::kEnter).Key(key::kEsc).Run();
  EXPECT_EQ(song::WriteModule(h.tracker.song), before);
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
}

TEST_F(LoadCommandTest, CtrlLImportsTheMod) {
  std::vector<uint8_t> mod(1084 + 1024, 0);
  mod[950] = 1;
  mod[1080] = 'M', mod[1081] = '.', mod[1082] = 'K', mod[1083] = '.';
  mod[1084] = 428 >> 8, mod[1085] = 428 & 0xFF, mod[1086] = 0x30;
  WriteBytes(dir_ + "/tune.mod", mod);
  h.Key(key::kCtrlL).Run();
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 3);
  h.Key(key::kEnter).Type("TUNE").Key(key::kEnter).Run();
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 0), (song::PatternCell{13, 3, 0, 0, 0}));
  EXPECT_EQ(h.tracker.song.FrameRate, 50);  // an import leaves the rate alone

  // Not a MOD: the message of old, and the song stays.
  const auto before = song::WriteModule(h.tracker.song);
  h.Key(key::kCtrlL).Key(key::kBackspace).Key(key::kBackspace).Key(key::kBackspace).Type("fnk").Key(key::kEnter);
  h.Type("SONGS").Key(key::kEnter).Type("TUNE").Key(key::kEnter).Run();
  EXPECT_EQ(h.Text(4, 1, 16), "Bad file format!");
  h.Key(key::kSpace).Run();
  EXPECT_EQ(song::WriteModule(h.tracker.song), before);
}

}  // namespace
}  // namespace fennick
