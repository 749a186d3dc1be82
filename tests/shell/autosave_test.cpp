// Unsaved work and the window title in the whole program: what is handed to the recovery store
// after changes, saves, undos, quits and shutdowns, the failure told once, a recovered song,
// and the title screen's word about kept work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/keys.h"
#include "shell/autosave.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "song/module_file.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
using namespace platform::key;
using platform::KeyEvent;
using testing::Harness;


// Remembers what the program asked of it; a failure set here is told once.
struct FakeStore : shell::RecoveryStore {
  struct Write {
    std::vector<uint8_t> image;
    std::string name;
    std::chrono::milliseconds delay{0};
  };
  std::vector<Write> later, now;
  int discards = 0;
  std::optional<shell::RecoveryFailure> failure;
  std::vector<std::pair<std::string, std::string>> recovered;

  void WriteLater(std::vector<uint8_t> image, const std::string& name, std::chrono::milliseconds delay) override {
    later.push_back({std::move(image), name, delay});
  }
  shell::RecoveryFailure WriteNow(std::vector<uint8_t> image, const std::string& name) override {
    now.push_back({std::move(image), name, {}});
    return {"/kept/" + name, ""};
  }
  void Discard() override { ++discards; }
  shell::RecoveryFailure TakeFailure() override {
    shell::RecoveryFailure f = failure.value_or(shell::RecoveryFailure{});
    failure.reset();
    return f;
  }
  void Recovered(const std::string& path, const std::string& name) override { recovered.emplace_back(path, name); }
};

// The note in a cell of a module image.
int NoteIn(const std::vector<uint8_t>& image, int pattern, int row, int channel) {
  song::ModuleReadResult r = song::ReadModule(image);
  if (!r.Ok() || pattern >= static_cast<int>(r.contents.patterns.size())) return -1;
  return r.contents.patterns[static_cast<size_t>(pattern)]->At(row, channel).note;
}

// A fresh directory per test, removed afterwards.
struct TempDir : testing::TempDir {
  TempDir() : testing::TempDir("kept") {}
};

class Autosave : public ::testing::Test {
 protected:
  void Boot() {
    shell::StartOptions options(false, std::nullopt);
    options.recovery = &store;
    h.Boot(options);
  }
  const std::string& Title() const { return h.tracker.shell.WindowTitle; }

  FakeStore store;
  Harness h;
};

TEST_F(Autosave, EachChangeIsHandedOverForTenSecondsLaterAndTheTitleIsMarked) {
  Boot();
  EXPECT_EQ(Title(), std::string("untitled.fnk"));
  h.Key(kSpace).Ext(kDown).Ext(kUp).Run();  // edit mode and moves change nothing
  EXPECT_TRUE(store.later.empty());
  h.Type("q").Run();
  ASSERT_EQ(store.later.size(), 1u);
  EXPECT_EQ(store.later[0].delay, std::chrono::milliseconds(10000));
  EXPECT_EQ(store.later[0].name, "untitled.fnk");
  EXPECT_EQ(NoteIn(store.later[0].image, 0, 0, 0), 13);
  EXPECT_EQ(Title(), std::string("untitled.fnk *"));
  h.Type("w").Ext(kDown).Run();
  ASSERT_EQ(store.later.size(), 2u);  // each change starts the ten seconds again
  EXPECT_EQ(NoteIn(store.later[1].image, 0, 1, 0), 15);
  EXPECT_EQ(store.discards, 0);
}

TEST_F(Autosave, ASaveOrAnUndoBackToTheSavedSongRemovesIt) {
  TempDir dir;
  Boot();
  h.Key(kSpace).Type("q").Run();
  h.Ext(kAltS).Type(dir / "tune.fnk").Key(kEnter).Run();
  EXPECT_EQ(store.discards, 1);
  EXPECT_EQ(Title(), std::string("tune.fnk"));
  h.Type("e").Run();
  EXPECT_EQ(store.later.back().name, "tune.fnk");
  EXPECT_EQ(Title(), std::string("tune.fnk *"));
  h.Ext(kAltZ).Run();
  EXPECT_EQ(store.discards, 2);
  EXPECT_EQ(Title(), std::string("tune.fnk"));
  const size_t handed = store.later.size();
  h.Ext(kAltY).Run();
  EXPECT_EQ(store.later.size(), handed + 1);
  EXPECT_EQ(NoteIn(store.later.back().image, 0, 1, 0), 17);
}

struct QuitCase {
  const char* name;
  bool edited;
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class AutosaveQuit : public Autosave, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(AutosaveQuit, KeepsUnsavedWorkAtOnceAndRemovesItOtherwise) {
  Boot();
  if (GetParam().edited) h.Key(kSpace).Type("q").Key(kSpace).Run();
  const int discards = store.discards;
  h.Key(kCtrlQ).Type("y").Run();
  ASSERT_TRUE(h.Ended());
  EXPECT_EQ(store.now.size(), GetParam().edited ? 1u : 0u);
  EXPECT_EQ(store.discards, discards + (GetParam().edited ? 0 : 1));
  if (GetParam().edited) {
    EXPECT_EQ(NoteIn(store.now[0].image, 0, 0, 0), 13);
    EXPECT_EQ(h.tracker.shell.FinalRecovery.path, "/kept/untitled.fnk");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AutosaveQuit, ::testing::Values(QuitCase{"Unsaved", true}, QuitCase{"Clean", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host on which the system asks the program to end as soon as it waits for a key the script
// does not have (as a SIGHUP in the terminal does).
struct SignalledHost : host::HeadlessHost {
  platform::PcClock WaitUntil(platform::PcClock now, platform::PcClock until, bool wakeOnKey) override {
    if (wakeOnKey && KeysLeft() == 0) throw platform::ShutdownRequested{};
    return HeadlessHost::WaitUntil(now, until, wakeOnKey);
  }
};

TEST(AutosaveShutdown, KeepsTheWorkEvenInTheMiddleOfACommand) {
  SignalledHost host;
  platform::Machine machine(host);
  auto t = std::make_unique<Tracker>(machine);
  FakeStore store;
  shell::StartOptions options(false, std::nullopt);
  options.recovery = &store;
  host.TypeText(" q");
  // The order-list mode, an entry raised twice, and the end asked for before it is left.
  host.Type(KeyEvent::Extended(kAltO));
  host.Type(KeyEvent::Extended(kRight));
  host.Type(KeyEvent::Extended(kRight));
  EXPECT_EQ(shell::RunFennick(*t, options), 0);
  ASSERT_EQ(store.now.size(), 1u);
  const song::ModuleReadResult kept = song::ReadModule(store.now[0].image);
  ASSERT_TRUE(kept.Ok());
  EXPECT_EQ(kept.contents.patterns[0]->At(0, 0).note, 13);
  EXPECT_EQ(kept.contents.orders[0], 2);
  EXPECT_EQ(store.discards, 0);
}

TEST_F(Autosave, AFailedWriteIsSaidOnceWithoutWaitingForAKey) {
  Boot();
  h.Key(kSpace).Type("q").Run();
  const int bells = h.host.Bells();
  store.failure = shell::RecoveryFailure{"/home/me/.local/state/fennick/untitled.fnk", "disk full"};
  h.Ext(kDown).Run();
  // Fitted into the columns every other prompt blanks, the path shortened in its middle.
  EXPECT_EQ(h.Text(4, 1, 70), "Autosave failed: /home/me/.local.../untitled.fnk: disk full, retrying ");
  EXPECT_EQ(h.host.Bells(), bells + 1);
  h.Type("w").Ext(kDown).Run();  // the keys work on: it did not wait
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(2, 0).note, 15);
  EXPECT_EQ(h.host.Bells(), bells + 1);
}

TEST(AutosaveRecovery, ARecoveredSongIsUnsavedUnderTheNameOfItsFile) {
  TempDir dir;
  song::Song s;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.slots[0]->At(3, 4).note = 25;
  s.Patterns.PatternCount = 1;
  const std::vector<uint8_t> image = song::WriteModule(s);
  std::ofstream(dir / "song (2).fnk", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

  FakeStore store;
  Harness h;
  shell::StartOptions options(false, std::nullopt);
  options.recovery = &store;
  options.recoveryPath = dir / "song (2).fnk";
  options.recoveredName = "song.fnk";
  h.Boot(options);
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(3, 4).note, 25);
  EXPECT_EQ(h.tracker.shell.WindowTitle, std::string("song.fnk *"));
  ASSERT_EQ(store.recovered.size(), 1u);
  EXPECT_EQ(store.recovered[0].second, "song.fnk");
  EXPECT_TRUE(store.later.empty());  // the file holds this already
  h.Ext(kAltZ).Run();  // nothing to undo: the recovered song is where the history starts
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(3, 4).note, 25);
  h.Key(kCtrlQ).Type("y").Run();
  ASSERT_EQ(store.now.size(), 1u);  // still unsaved: kept
  EXPECT_EQ(store.now[0].name, "song.fnk");
  EXPECT_EQ(store.now[0].image, image);
}

// Names 30 and 31 are more than the header keeps: they must come back from a save, from the
// autosave's image, and from a recovery of that image.
TEST(AutosaveRecovery, NamesThirtyAndThirtyOneSurviveASaveAnAutosaveAndARecovery) {
  TempDir dir;
  const auto named = [](const char* text) {
    song::InstrumentName n;
    std::copy(text, text + std::strlen(text), n.characters.begin());
    return n;
  };
  const song::InstrumentName crash = named("Crash Cymbal"), rim = named("Rim Shot");
  const auto namesIn = [](const std::vector<uint8_t>& image) {
    song::Song s = song::EmptySong();
    song::ModuleReadResult r = song::ReadModule(image);
    if (r.Ok()) song::ApplyModule(std::move(r.contents), s);
    return std::make_pair(s.NameNumber(30), s.NameNumber(31));
  };
  FakeStore store;
  {
    Harness h;
    shell::StartOptions options(false, std::nullopt);
    options.recovery = &store;
    h.Boot(options);
    // As the instrument maker stores a typed name.
    h.tracker.song.NameNumber(30) = crash;
    h.tracker.song.NameNumber(31) = rim;
    h.Key(kSpace).Type("q").Run();
    ASSERT_FALSE(store.later.empty());
    EXPECT_EQ(namesIn(store.later.back().image), std::make_pair(crash, rim)) << "autosave";
    h.Ext(kAltS).Type(dir / "tune.fnk").Key(kEnter).Run();
    std::ifstream in(dir / "tune.fnk", std::ios::binary);
    const std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(saved.size(), 1103u + 2880u + 38u);
    EXPECT_EQ(namesIn(saved), std::make_pair(crash, rim)) << "save";
    h.Type("w").Run();
    h.Key(kCtrlQ).Type("y").Run();
    ASSERT_EQ(store.now.size(), 1u);
  }
  std::ofstream(dir / "kept.fnk", std::ios::binary)
      .write(reinterpret_cast<const char*>(store.now[0].image.data()), static_cast<std::streamsize>(store.now[0].image.size()));
  Harness h;
  shell::StartOptions options(false, std::nullopt);
  options.recoveryPath = dir / "kept.fnk";
  options.recoveredName = "tune.fnk";
  h.Boot(options);
  EXPECT_EQ(h.tracker.song.NameNumber(30), crash) << "recovery";
  EXPECT_EQ(h.tracker.song.NameNumber(31), rim) << "recovery";
  EXPECT_EQ(h.Row(4), std::string(80, ' '));  // nothing to say about the file
}

TEST(AutosaveTitleScreen, TellsOfKeptWorkOnItsFreeRows) {
  Harness h;
  shell::StartOptions options(true, std::nullopt);
  options.keptWork = shell::KeptWork{"song.fnk", "2026-12-03 14:05"};
  h.Boot(options);
  EXPECT_EQ(h.Text(14, 2, 79), "           Unsaved work of song.fnk from 2026-12-03 14:05 is kept.            ");
  EXPECT_EQ(h.Text(15, 2, 79), "                    Start  fennick --recover  to open it.                     ");
  EXPECT_EQ(h.Attribute(14, 40), 0x1F);
  h.Key(kEnter).Run();
}

}  // namespace
}  // namespace fennick
