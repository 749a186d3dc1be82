// Ctrl-S in the tracker and the import and compress commands: the compressed form written under
// the typed name, a song too large for it refused with its size and nothing written; a MOD
// brought into a new song, a file that is not one refused without an output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "platform/keys.h"
#include "song/compressed_file.h"
#include "song/module_file.h"
#include "support/harness.h"
#include "support/message_lines.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using testing::Harness;

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

class CompressedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fnk-cfnk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(CompressedSaveTest, CtrlSWritesTheCompressedFormOfTheSongWithTheVoicesThatAreOn) {
  Harness h;
  h.BootAndRun();
  h.tracker.editor.WorkPattern.At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};
  h.Ext(key::kAlt1 + 2).Run();  // voice 3 off
  h.Key(key::kCtrlS).Type(PathOf("song.cfnk")).Key(key::kEnter).Run();
  EXPECT_EQ(h.tracker.shell.MenuHighlight, 7);
  const auto bytes = Bytes(PathOf("song.cfnk"));
  song::ChannelSwitches on = song::kAllChannelsOn;
  on[2] = false;
  // What the tracker wrote is what the writer makes of the song with the work copy stored.
  EXPECT_EQ(bytes, song::WriteCompressed(h.tracker.song, on).contents.bytes);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CFNK");
  EXPECT_EQ(bytes[6] | bytes[7] << 8, 0xDF80);  // bit 15 - k per voice that is on
  const std::string said = "Saved " + PathOf("song.cfnk") + ", " + std::to_string(bytes.size()) + " bytes";
  EXPECT_EQ(h.Row(4), said + std::string(80 - said.size(), ' '));
  h.Key(key::kTab).Run();
  EXPECT_EQ(h.Row(4), std::string(80, ' ')) << "the next key takes the message away";
}

TEST_F(CompressedSaveTest, ASongTooLargeForTheCompressedFormIsRefusedWithItsSizeAndNothingIsWritten) {
  Harness h;
  h.BootAndRun();
  song::Song& s = h.tracker.song;
  // Forty different patterns with an effect in every cell: about 1728 bytes each.
  for (int p = 1; p < 40; ++p) h.tracker.song.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 40;
  for (int p = 0; p < 40; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 9; ++c) s.Patterns[p].At(row, c) = song::PatternCell{13, 1, 3, 1, static_cast<uint8_t>(p % 16)};
    }
    s.OrderList[static_cast<size_t>(p)] = static_cast<uint8_t>(p);
  }
  s.SongLength = 40;
  h.tracker.editor.WorkPattern = s.Patterns[0];
  const auto before = song::WriteModule(s);
  h.Key(key::kCtrlS).Type(PathOf("big.cfnk")).Key(key::kEnter).Run();
  EXPECT_EQ(h.host.Bells(), 1);
  // The writer's whole reason, over as many lines as it takes.
  const auto parts = testing::TakeApart(testing::ReadMessageLines(h), "Cannot save");
  EXPECT_EQ(parts.head.rfind("Cannot save /", 0), 0u) << parts.head;
  EXPECT_TRUE(parts.promptOnEveryLine);
  EXPECT_EQ(parts.words, song::WriteCompressed(s).reason);
  EXPECT_NE(parts.words.find("65527"), std::string::npos) << parts.words;
  EXPECT_EQ(h.Row(4), std::string(80, ' '));
  EXPECT_FALSE(fs::exists(PathOf("big.cfnk")));
  EXPECT_EQ(song::WriteModule(s), before);
}

// A MOD of four channels made here: one pattern, C-2 with sample 3 at row 0, channel 0.
std::vector<uint8_t> SmallMod() {
  std::vector<uint8_t> mod(1084 + 1024, 0);
  mod[950] = 1;  // song length
  mod[1080] = 'M', mod[1081] = '.', mod[1082] = 'K', mod[1083] = '.';
  const uint16_t period = 428;
  mod[1084] = static_cast<uint8_t>(period >> 8);
  mod[1085] = static_cast<uint8_t>(period & 0xFF);
  mod[1086] = 0x30;  // sample 3 in the high nibble
  return mod;
}

TEST_F(CompressedSaveTest, ImportAndCompressFromTheCommandLine) {
  WriteBytes(PathOf("tune.mod"), SmallMod());
  ASSERT_EQ(commands::RunCommandLine({"import", PathOf("tune.mod"), PathOf("tune.fnk")}), 0);
  const auto module = Bytes(PathOf("tune.fnk"));
  song::ModuleReadResult read = song::ReadModule(module);
  ASSERT_TRUE(read.Ok()) << read.reason;
  song::Song s;
  song::ApplyModule(std::move(read.contents), s);
  EXPECT_EQ(s.Patterns[0].At(0, 0), (song::PatternCell{13, 3, 0, 0, 0}));
  EXPECT_EQ(s.FrameRate, 50);

  ASSERT_EQ(commands::RunCommandLine({"compress", PathOf("tune.fnk"), PathOf("tune.cfnk"), "--mute", "2,9"}), 0);
  song::ChannelSwitches on = song::kAllChannelsOn;
  on[1] = on[8] = false;
  EXPECT_EQ(Bytes(PathOf("tune.cfnk")), song::WriteCompressed(s, on).contents.bytes);

  // Not a MOD: one line, exit 1, no song written.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(commands::RunCommandLine({"import", PathOf("tune.fnk"), PathOf("other.fnk")}), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "fennick import: " + PathOf("tune.fnk") + ": Bad file format!\n");
  EXPECT_FALSE(fs::exists(PathOf("other.fnk")));
}

}  // namespace
}  // namespace fennick
