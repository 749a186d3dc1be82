// Every refusal and mend of the song library as the user meets it in the running program: a
// song named on the command line, a MOD through Ctrl-L, an instrument file through Alt-L in the
// instrument maker; each file under a short and under a long path. Read line after line, a key
// after each, the message names the file (its start, and its own name where there is room),
// gives the whole reason word for word and asks for the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/harness.h"
#include "support/library_texts.h"
#include "support/message_lines.h"
#include "support/temp_dir.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using testing::FileKind;
using testing::Harness;
using testing::LibraryText;

const std::string kLongFolders = "an-archive-of-songs-from-the-nineties/damaged-on-a-floppy-disk-long-ago";

std::vector<LibraryText> TextsOf(FileKind kind) {
  std::vector<LibraryText> texts;
  for (LibraryText& c : testing::SongLibraryTexts()) {
    if (c.kind == kind) texts.push_back(std::move(c));
  }
  return texts;
}

// What a message must hold for the case: its lead, and the reasons as the lines give them.
std::string LeadOf(const LibraryText& c) {
  if (!c.refused) return c.kind == FileKind::Mod ? "Imported" : "Mended";
  return c.reasons[0] == "Bad file format!" ? c.reasons[0] : "";
}

void ExpectMessage(const std::vector<std::string>& lines, const LibraryText& c, const std::string& path, size_t width,
                   std::string_view prompt) {
  ASSERT_FALSE(lines.empty());
  const std::string lead = LeadOf(c);
  const auto parts = testing::TakeApart(lines, lead, prompt);
  const std::string dump = ::testing::PrintToString(lines);
  EXPECT_TRUE(parts.promptOnEveryLine) << dump;
  ASSERT_EQ(parts.head.rfind(lead, 0), 0u) << dump;
  const std::string shown = parts.head.substr(lead.empty() ? 0 : lead.size() + 1);
  EXPECT_TRUE(testing::ShowsName(shown, path, width / 2 - 6)) << path << "\n" << dump;
  const std::vector<std::string> reasons = lead == "Bad file format!" ? std::vector<std::string>{} : c.reasons;
  EXPECT_TRUE(testing::ChunksFollowReasons(parts.chunks, reasons)) << dump;
}

TEST(LibraryTextsOnScreen, ASongNamedOnTheCommandLine) {
  const auto texts = TextsOf(FileKind::Song);
  ASSERT_GE(texts.size(), 15u);
  for (const LibraryText& c : texts) {
    for (bool longPath : {false, true}) {
      testing::TempDir dir("msgsong");
      fs::create_directories(dir / kLongFolders);
      const std::string named = longPath ? dir / (kLongFolders + "/a-song-kept-on-that-disk.fnk") : "bad.fnk";
      Harness h;
      ASSERT_EQ(h.machine.Files().ChangeDirectory(dir.Path()), 0);
      const std::string path = testing::PlaceFile(c, longPath ? named : dir / named);
      const std::string shownPath = path == dir / named ? named : path;
      SCOPED_TRACE(c.what + " as " + shownPath);
      h.Boot(false, shownPath);
      ExpectMessage(testing::ReadMessageLines(h), c, shownPath, 80, " - press a key");
      EXPECT_EQ(h.Row(4), std::string(80, ' ')) << "the last key clears the line";
      EXPECT_FALSE(h.Ended());
    }
  }
}

TEST(LibraryTextsOnScreen, AModImportedWithCtrlL) {
  const auto texts = TextsOf(FileKind::Mod);
  ASSERT_GE(texts.size(), 6u);
  for (const LibraryText& c : texts) {
    for (bool longPath : {false, true}) {
      testing::TempDir dir("msgmod");
      const std::string folder = longPath ? dir / kLongFolders : dir.Path();
      fs::create_directories(folder);
      const std::string path = folder + (longPath ? "/c-module-kept-on-that-disk.mod" : "/c.mod");
      SCOPED_TRACE(c.what + " as " + path);
      const bool removeBeforeEnter = c.special == "missing";
      if (removeBeforeEnter) {
        testing::PlaceFile(LibraryText{}, path);  // listed, then gone when chosen
      } else {
        testing::PlaceFile(c, path);
      }
      Harness h;
      ASSERT_EQ(h.machine.Files().ChangeDirectory(folder), 0);
      h.BootAndRun();
      h.Key(key::kCtrlL).Key(key::kEnter).Type("C").Run();
      if (removeBeforeEnter) fs::remove(path);
      h.Key(key::kEnter).Run();
      ExpectMessage(testing::ReadMessageLines(h), c, path, 80, " - press a key");
      EXPECT_EQ(h.Row(4), std::string(80, ' ')) << "the last key clears the line";
    }
  }
}

TEST(LibraryTextsOnScreen, AnInstrumentFileLoadedInTheInstrumentMaker) {
  const auto texts = TextsOf(FileKind::Instrument);
  ASSERT_GE(texts.size(), 5u);
  for (const LibraryText& c : texts) {
    for (bool longPath : {false, true}) {
      testing::TempDir dir("msgins");
      const std::string folder = longPath ? dir / kLongFolders : dir.Path();
      fs::create_directories(folder);
      const std::string path = folder + (longPath ? "/c-sound-kept-on-that-disk.ins" : "/c.ins");
      SCOPED_TRACE(c.what + " as " + path);
      testing::PlaceFile(c, path);
      Harness h;
      ASSERT_EQ(h.machine.Files().ChangeDirectory(folder), 0);
      h.BootAndRun();
      h.Ext(key::kAltI).Ext(key::kAltL).Key(key::kEnter).Type("C").Key(key::kEnter).Run();
      // The prompt line: 47 columns, the last line standing until the next key.
      ExpectMessage(testing::ReadMessageLines(h, 20, 3, 49, true), c, path, 47, "");
      h.Type("q").Run();
      EXPECT_EQ(h.Text(20, 3, 49), "C-2" + std::string(44, ' ')) << "a note key replaces the message";
    }
  }
}

}  // namespace
}  // namespace fennick
