// The import and compress commands work on the file formats alone; what they write and say must
// be what a freshly started tracker gives for the same files (Ctrl-L on a new song, then a save;
// a load, voices off, Ctrl-S), byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "replay/note_spectrum.h"
#include "shell/module_commands.h"
#include "shell/module_load.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "song/compressed_file.h"
#include "song/module_file.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace fennick {
namespace {

using testing::ReadBytes;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;


// A tracker started as the user finds it, without the title screen.
struct StartedTracker {
  // Members are built in this order and torn down in reverse: the machine is made from the host
  // and the tracker from the machine, so these declarations must keep their order.
  host::HeadlessHost host;
  platform::Machine machine{host};
  std::unique_ptr<Tracker> tracker = std::make_unique<Tracker>(machine);
  StartedTracker() {
    host.SetRecordOplWrites(false);
    shell::StartUp(*tracker, shell::StartOptions{false, std::nullopt});
  }
};

// What the tracker makes of an import: the module image, or nothing when refused; and what it
// says, as the command prints it.
struct TrackerImport {
  // Stays empty when a load or the import is refused, which the test below reads as the command's
  // exit code 1.
  Bytes image;
  std::string said;
};

// One line per warning, each led by the file it concerns; no warnings give an empty string. The
// warning "x" for a.mod becomes "fennick import: a.mod: x" and a line end.
std::string Said(const std::string& path, const std::vector<std::string>& warnings) {
  std::string said;
  for (const auto& w : warnings) said += "fennick import: " + path + ": " + w + "\n";
  return said;
}

// Runs the import inside a tracker to get the expected result. With instrumentsFrom set, that file
// is first loaded into a second tracker, and its warnings come ahead of the import's; the order
// matters, as the command's stderr is compared whole.
TrackerImport ImportInATracker(const std::string& mod, const std::string* instrumentsFrom) {
  TrackerImport r;
  StartedTracker s;
  shell::LoadFailure failure;
  std::vector<std::string> warnings;
  if (instrumentsFrom) {
    StartedTracker from;
    if (!shell::LoadModuleFile(*from.tracker, *instrumentsFrom, failure, &warnings)) return r;
    r.said += Said(*instrumentsFrom, warnings);
    // Instruments, their names and the frame rate are taken over before the import runs; the rest
    // of the other song stays behind.
    s.tracker->song.Instruments = from.tracker->song.Instruments;
    s.tracker->song.InstrumentNames = from.tracker->song.InstrumentNames;
    s.tracker->song.FrameRate = from.tracker->song.FrameRate;
  }
  if (!shell::ImportModFile(*s.tracker, mod, failure, &warnings)) return r;
  r.said += Said(mod, warnings);
  r.image = song::WriteModule(s.tracker->song);
  return r;
}

fs::path Corpus() { return fs::path(FENNICK_SHARED_DIR) / "mod-corpus" / "real"; }

TEST(FileCommands, ImportWritesAndSaysWhatAFreshTrackerDoes) {
  if (!fs::is_directory(Corpus())) GTEST_SKIP() << "no MOD corpus at " << Corpus();
  testing::TempDir dir("import");
  const std::string out = dir / "out.fnk";
  const std::string tune = dir / "tune.fnk";  // a song of our own: every slot filled, rate 70
  {
    StartedTracker s;
    for (int n = 1; n <= 31; ++n) s.tracker->song.NameNumber(n).characters[5] = static_cast<uint8_t>('a' + n % 26);
    s.tracker->song.InstrumentNumber(30)[1] = 0x21;
    s.tracker->song.FrameRate = 70;
    const Bytes image = song::WriteModule(s.tracker->song);
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before an import reads it.
    std::ofstream(tune, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  const std::string templ = (fs::path(FENNICK_EXAMPLES_DIR) / "template.fnk").string();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Corpus())) {
    const std::string mod = entry.path().string();
    // The cast gives the three list elements one type; with a bare nullptr the list's type could
    // not be deduced. Null stands for a run without --instruments.
    for (const std::string* from : {static_cast<const std::string*>(nullptr), &templ, &tune}) {
      const TrackerImport expected = ImportInATracker(mod, from);
      // Without this, a command that wrote nothing could pass on the file left by the run before.
      fs::remove(out);
      std::vector<std::string> args{"import", mod, out};
      if (from) args.insert(args.end(), {"--instruments", *from});
      ::testing::internal::CaptureStderr();
      const int code = commands::RunCommandLine(args);
      const std::string said = ::testing::internal::GetCapturedStderr();
      ASSERT_EQ(code, expected.image.empty() ? 1 : 0) << mod;
      if (expected.image.empty()) continue;
      EXPECT_EQ(ReadBytes(out), expected.image) << mod << (from ? " with " + *from : "");
      EXPECT_EQ(said, expected.said) << mod;
      ++files;
    }
  }
  // Fails when the corpus is empty or each import was refused, so the test can't pass without one
  // comparison.
  EXPECT_GT(files, 0);
}

TEST(FileCommands, CompressWritesWhatCtrlSWritesAfterTheLoadAndTheVoicesOff) {
  testing::TempDir dir("compress");
  const std::string out = dir / "out.cfnk";
  const fs::path songs = fs::path(FENNICK_EXAMPLES_DIR) / "songs";
  const std::vector<std::vector<int>> mutes = {{}, {0, 4}, {8}};
  int files = 0;
  for (const auto& entry : fs::directory_iterator(songs)) {
    for (const std::vector<int>& mute : mutes) {
      StartedTracker s;
      shell::LoadFailure failure;
      ASSERT_TRUE(shell::LoadModuleFile(*s.tracker, entry.path().string(), failure)) << failure.Line();
      std::string list;
      for (int channel : mute) {
        replay::ToggleVoice(*s.tracker, channel);
        if (!list.empty()) list += ',';
        // Channels count from 0 here and from 1 in --mute: {0, 4} becomes "1,5" and {8} becomes
        // "9"; the empty set leaves the option out.
        list += std::to_string(channel + 1);
      }
      // Which voices are on is read from the replay, not from the song, so it is handed to
      // WriteCompressed separately.
      const Bytes expected = song::WriteCompressed(s.tracker->song, shell::SwitchedOnChannels(s.tracker->replay)).contents.bytes;
      std::vector<std::string> args{"compress", entry.path().string(), out};
      if (!list.empty()) args.insert(args.end(), {"--mute", list});
      ASSERT_EQ(commands::RunCommandLine(args), 0) << entry.path();
      EXPECT_EQ(ReadBytes(out), expected) << entry.path() << " --mute " << list;
      ++files;
    }
  }
  // Three example songs times three mute sets; a song added to or taken from the folder changes
  // this number.
  EXPECT_EQ(files, 9);
}

}  // namespace
}  // namespace fennick
