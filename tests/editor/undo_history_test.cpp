// Undo and redo: random edit sequences undone to the byte and redone, the cursor taken back to
// each change, loads and instrument-maker visits as single steps, the redo tail, and the
// history's limits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "editor/pattern_store.h"
#include "editor/undo_history.h"
#include "host/headless/headless_host.h"
#include "platform/keys.h"
#include "shell/module_load.h"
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

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A song with something in every part: three patterns of notes and effects, named instruments,
// an order list, a length and restart position, a frame rate.
std::vector<uint8_t> StartingSong() {
  song::Song s;
  for (int p = 0; p < 3; ++p) {
    s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
    for (int row = 0; row < song::kRows; row += 1 + p) {
      for (int c = 0; c < song::kChannels; c += 2) {
        s.Patterns.slots[static_cast<size_t>(p)]->At(row, c) = {
            static_cast<uint8_t>((row + c + p) % 36 + 1), static_cast<uint8_t>(c + 1),
            static_cast<uint8_t>(row % 3 == 0 ? 10 : 0), static_cast<uint8_t>(row % 5), static_cast<uint8_t>(c)};
      }
    }
  }
  s.Patterns.PatternCount = 3;
  for (int i = 1; i <= 31; ++i) {
    s.InstrumentNumber(i)[song::Instrument::CarScaleLevel] = static_cast<uint8_t>(i);
    s.NameNumber(i).characters[0] = static_cast<uint8_t>('A' + i % 26);
  }
  s.OrderList[0] = 0;
  s.OrderList[1] = 2;
  s.OrderList[2] = 1;
  s.SongLength = 3;
  s.RestartPosition = 1;
  s.FrameRate = 60;
  return song::WriteModule(s);
}

// A fresh directory per test, removed afterwards.
struct TempDir : testing::TempDir {
  TempDir() : testing::TempDir("undo") {}
};

// One random action of a musician: a key or a short series of keys.
std::vector<KeyEvent> RandomAction(std::mt19937& rng) {
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  auto ext = [](uint8_t scan) { return KeyEvent::Extended(scan); };
  auto ascii = [](uint8_t c) { return KeyEvent::Ascii(c); };
  static const std::string kNoteKeys = "qwertyuiop2356790zsxdcvbnm,.1abf";
  static const uint8_t kMoves[] = {kUp, kDown, kDown, kDown, kLeft, kRight, kRight, kShiftTab, kF5, kF6, kF7, kF8, kF9};
  static const uint8_t kEdits[] = {kDel, kIns, kAltIns, kAltBackspace, kAltN, kAltD, kF2, kF3, kF4, kAltX,
                                   kAltEquals, kAltMinus, kAltU, kAltKeypadPlus, kAltSlash};
  switch (pick(16)) {
    case 0: case 1: case 2: case 3: case 4:
      return {ascii(static_cast<uint8_t>(kNoteKeys[pick(kNoteKeys.size())]))};
    case 5: case 6: case 7:
      return {ext(kMoves[pick(std::size(kMoves))])};
    case 8: case 9:
      return {ext(kEdits[pick(std::size(kEdits))])};
    case 10:
      return {ascii(pick(2) ? kBackspace : kTab)};
    case 11:
      return {ext(pick(4) == 0 ? kPgDn : pick(2) ? kPgUp : pick(2) ? kCtrlPgDn : kCtrlPgUp)};
    case 12: {
      std::vector<KeyEvent> keys = {ext(kAltO)};
      for (size_t i = pick(4); i > 0; --i) keys.push_back(ext(pick(3) == 0 ? kDown : pick(2) ? kRight : kLeft));
      keys.push_back(ascii(kEnter));
      return keys;
    }
    case 13: {
      const uint8_t which[] = {kAltE, kAltR, kAltC};
      const uint8_t field = which[pick(3)];
      std::vector<KeyEvent> keys = {ext(field)};
      keys.push_back(ascii(static_cast<uint8_t>('1' + pick(9))));
      keys.push_back(ascii(static_cast<uint8_t>('0' + pick(10))));
      keys.push_back(ascii(pick(5) == 0 ? kEsc : kEnter));
      return keys;
    }
    case 14:
      return {ext(pick(3) == 0 ? kAltY : kAltZ)};
    default:
      return {ascii(kSpace)};
  }
}

struct SequenceCase {
  const char* name;
  uint32_t seed;
  int actions;
};

const SequenceCase kSequences[] = {
    {"Short", 1, 60},
    {"Medium", 2, 250},
    {"Long", 3, 600},
    {"ManyPatterns", 77, 400},
    {"AnotherSeed", 20261203, 400},
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class RandomEdits : public ::testing::TestWithParam<SequenceCase> {};

// Undoing every step gives back the starting song byte for byte, as a save writes it; redoing
// every step gives the end state; the saves in between clear nothing.
TEST_P(RandomEdits, UndoAllGivesTheStartAndRedoAllTheEnd) {
  const SequenceCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "song.fnk", StartingSong());
  Harness h;
  h.Boot(false, dir / "song.fnk");
  auto save = [&](const std::string& name) {
    // Esc first: it ends a prompt or a message the sequence may have left open, and does nothing
    // on the main screen.
    h.Key(kEsc).Ext(kAltS).Type(dir / name).Key(kEnter).Run();
    return Bytes(dir / name);
  };
  const std::vector<uint8_t> start = save("start.fnk");
  ASSERT_EQ(start, StartingSong());

  h.Key(kSpace);  // edit mode on
  std::mt19937 rng(c.seed);
  for (int i = 0; i < c.actions; ++i) {
    for (KeyEvent k : RandomAction(rng)) h.host.Type(k);
  }
  h.Run();
  const std::vector<uint8_t> end = save("end.fnk");
  ASSERT_FALSE(h.tracker.history.Modified());

  const size_t steps = h.tracker.history.UndoableSteps();
  const size_t tail = h.tracker.history.RedoableSteps();  // the sequence's own undos may leave one
  ASSERT_GT(steps, 0u);
  for (size_t i = 0; i < steps; ++i) h.Ext(kAltZ);
  h.Run();
  EXPECT_EQ(h.tracker.history.UndoableSteps(), 0u);
  EXPECT_TRUE(h.tracker.history.Modified());  // the end state is the one saved
  EXPECT_EQ(h.tracker.shell.WindowTitle.substr(h.tracker.shell.WindowTitle.size() - 2), " *");
  EXPECT_EQ(save("undone.fnk"), start);
  EXPECT_EQ(h.tracker.history.RedoableSteps(), steps + tail);

  for (size_t i = 0; i < steps; ++i) h.Ext(kAltY);
  h.Run();
  EXPECT_EQ(h.tracker.history.RedoableSteps(), tail);
  EXPECT_EQ(save("redone.fnk"), end);
  EXPECT_FALSE(h.tracker.history.Modified());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

void MoveTo(Harness& h, int row, int channel) {
  auto& e = h.tracker.editor;
  e.CursorRow = static_cast<uint16_t>(row);
  e.CurrentChannel = static_cast<uint8_t>(channel);
  e.CursorOffset = static_cast<uint16_t>(8 * channel);
  e.CursorSubColumn = 0;
}

TEST(Undo, TakesTheCursorBackToTheChangeAndRedoesThere) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  MoveTo(h, 5, 2);
  h.Key(kSpace).Type("q").Run();  // C-2 into row 5 of channel 2; the cursor goes to row 6
  h.Ext(kPgDn).Ext(kF7).Ext(kTab).Run();  // a new pattern 1, row 32, channel 3
  ASSERT_EQ(e.CurrentPattern, 1);
  EXPECT_EQ(h.tracker.history.UndoableSteps(), 1u);  // an empty new pattern is no change

  h.Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.song.PatternCount(), 1);  // it came after the note, and goes with it
  EXPECT_EQ(e.CurrentPattern, 0);
  EXPECT_EQ(e.CursorRow, 5);
  EXPECT_EQ(e.CurrentChannel, 2);
  EXPECT_EQ(e.CursorOffset, 16);
  EXPECT_TRUE(e.WorkPattern.At(5, 2).Empty());
  EXPECT_EQ(h.Text(16, 3, 5), "  5");  // the view shows the row again
  EXPECT_EQ(h.Text(16, 24, 26), "---");
  EXPECT_EQ(h.Cursor().column, 8 + 16 - 1);

  h.Ext(kF9).Ext(kAltY).Run();
  EXPECT_EQ(e.CursorRow, 5);
  EXPECT_EQ(e.WorkPattern.At(5, 2).note, 13);
  EXPECT_EQ(h.Text(16, 24, 26), "C-2");
  h.Ext(kAltZ).Ext(kAltZ).Run();  // nothing more to undo: nothing happens
  EXPECT_EQ(h.tracker.history.UndoableSteps(), 0u);
}

TEST(Undo, NewEmptyPatternsAreNoChangeUntilSomethingGoesIntoThemOrTheyAreSaved) {
  TempDir dir;
  Harness h;
  h.BootAndRun();
  h.Ext(kPgDn).Ext(kPgDn).Run();
  EXPECT_FALSE(h.tracker.history.Modified());
  h.Key(kSpace).Type("q").Run();  // into pattern 2: the step holds all three patterns
  h.Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.song.PatternCount(), 1);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0);
  h.Ext(kAltY).Run();
  EXPECT_EQ(h.tracker.song.PatternCount(), 3);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 2);
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 0).note, 13);

  // A save writes the empty ones too, so from then on they are part of the song.
  h.Ext(kPgDn).Run();
  h.Ext(kAltS).Type(dir / "four.fnk").Key(kEnter).Run();
  EXPECT_EQ(Bytes(dir / "four.fnk").size(), song::kModuleHeaderSize + 4 * sizeof(song::Pattern));
  h.Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.song.PatternCount(), 3);
  EXPECT_TRUE(h.tracker.history.Modified());
}

TEST(Undo, HeaderFieldsComeBackWithTheTimerAndTheEntryChanged) {
  Harness h;
  h.BootAndRun();
  auto& e = h.tracker.editor;
  auto& s = h.tracker.song;
  h.Ext(kAltO).Ext(kDown).Ext(kDown).Ext(kDown).Ext(kRight).Ext(kRight).Key(kEnter).Run();
  h.Ext(kCtrlPgUp).Ext(kCtrlPgUp).Ext(kCtrlPgUp).Run();  // back to position 0
  h.Ext(kAltE).Type("12").Key(kEnter).Run();
  h.Ext(kAltC).Type("70").Key(kEnter).Run();
  ASSERT_EQ(s.OrderList[3], 2);
  ASSERT_EQ(h.machine.TimerDivisor(), 1193180u / 70);

  h.Ext(kAltZ).Run();
  EXPECT_EQ(s.FrameRate, 50);
  EXPECT_EQ(h.machine.TimerDivisor(), 1193180u / 50);
  h.Ext(kAltZ).Run();
  EXPECT_EQ(s.SongLength, 1);
  EXPECT_EQ(h.Text(2, 18, 20), "  1");
  // Ctrl-PgUp made the patterns named there exist; the steps before are the order entry.
  while (s.OrderList[3] != 0 && h.tracker.history.UndoableSteps() > 0) h.Ext(kAltZ).Run();
  EXPECT_EQ(s.OrderList[3], 0);
  EXPECT_EQ(e.OrderCursor, 3);  // the position of the entry that changed
  EXPECT_EQ(h.Text(1, 18, 24), "  3:  0");
}

TEST(Undo, ALoadIsOneStepWithTheOldNameAndSavedState) {
  TempDir dir;
  WriteBytes(dir / "first.fnk", StartingSong());
  song::Song other;
  other.Patterns.slots[0] = std::make_unique<song::Pattern>();
  other.Patterns.slots[0]->At(0, 0).note = 30;
  other.Patterns.PatternCount = 1;
  other.FrameRate = 80;
  WriteBytes(dir / "second.fnk", song::WriteModule(other));

  Harness h;
  h.Boot(false, dir / "first.fnk");
  h.Key(kSpace).Type("w").Run();  // an unsaved edit of the first song
  // What Alt-L does once a file is chosen, as one command.
  editor::BeginSongChange(h.tracker);
  shell::LoadFailure failure;
  ASSERT_TRUE(shell::LoadModuleFile(h.tracker, dir / "second.fnk", failure));
  editor::EndSongChange(h.tracker);
  EXPECT_EQ(h.tracker.history.DocumentName(), "second.fnk");
  EXPECT_FALSE(h.tracker.history.Modified());

  h.Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.history.DocumentName(), "first.fnk");
  EXPECT_TRUE(h.tracker.history.Modified());
  EXPECT_EQ(h.tracker.song.FrameRate, 60);
  h.Ext(kAltZ).Run();  // and the edit before it
  h.Key(kEsc).Ext(kAltS).Type(dir / "back.fnk").Key(kEnter).Run();
  EXPECT_EQ(Bytes(dir / "back.fnk"), StartingSong());

  for (int i = 0; i < 2; ++i) h.Ext(kAltY);
  h.Run();
  EXPECT_EQ(h.tracker.song.PatternCount(), 1);
  EXPECT_EQ(h.tracker.editor.WorkPattern.At(0, 0).note, 30);
  EXPECT_EQ(h.tracker.history.DocumentName(), "second.fnk");
}

// The instrument maker brackets its visit; everything it stored is one step.
TEST(Undo, AnInstrumentMakerVisitIsOneStep) {
  Harness h;
  h.BootAndRun();
  auto& t = h.tracker;
  h.Type("c").Run();  // a preview loads instrument 1 into voice 1
  ASSERT_EQ(t.replay.ChannelInstrument[0], 1);
  const song::Instrument before5 = t.song.InstrumentNumber(5);
  editor::BeginSongChange(t);
  t.song.InstrumentNumber(1)[song::Instrument::CarScaleLevel] = 0;
  t.song.InstrumentNumber(5)[song::Instrument::ModWaveSelect] = 2;
  t.song.NameNumber(5).characters[0] = 'P';
  editor::EndSongChange(t);
  EXPECT_EQ(t.history.UndoableSteps(), 1u);

  h.Ext(kAltZ).Run();
  EXPECT_EQ(t.song.InstrumentNumber(5), before5);
  EXPECT_EQ(t.song.InstrumentNumber(1), song::DefaultInstrument);
  EXPECT_EQ(t.song.NameNumber(5).characters[0], ' ');
  EXPECT_EQ(t.editor.CurrentInstrument, 1);  // the first instrument the visit changed
  EXPECT_EQ(t.replay.ChannelInstrument[0], 0);  // loaded afresh when next played
}

TEST(Undo, ANewChangeEndsTheRedoTailAndLookingAroundDoesNot) {
  Harness h;
  h.BootAndRun();
  h.Key(kSpace).Type("qwe").Run();
  h.Ext(kAltZ).Ext(kAltZ).Run();
  EXPECT_EQ(h.tracker.history.RedoableSteps(), 2u);
  h.Ext(kDown).Ext(kPgUp).Ext(kF5).Type("+").Run();  // moves and a new instrument: no change
  EXPECT_EQ(h.tracker.history.RedoableSteps(), 2u);
  h.Type("r").Run();
  EXPECT_EQ(h.tracker.history.RedoableSteps(), 0u);
  EXPECT_EQ(h.tracker.history.UndoableSteps(), 2u);
}

// A tracker on a headless machine without the main loop, for many steps made directly.
struct Bare {
  host::HeadlessHost host;
  platform::Machine machine{host};
  Tracker t{machine};
  Bare() {
    editor::NewSong(t);
    editor::ResetHistory(t);
  }
  void Change(auto edit) {
    editor::BeginSongChange(t);
    edit(t.editor.WorkPattern);
    editor::EndSongChange(t);
  }
};

TEST(UndoLimits, TenThousandCellEditsAreAllKeptInLittleMemory) {
  Bare b;
  for (int i = 0; i < 10000; ++i) {
    b.Change([i](song::Pattern& p) { p.At(i % 64, i % 9).note = static_cast<uint8_t>(i / 576 % 36 + 1); });
  }
  EXPECT_EQ(b.t.history.UndoableSteps(), 10000u);
  EXPECT_LT(b.t.history.Bytes(), size_t{1} << 20);
}

TEST(UndoLimits, AtMost32MegabytesAndTheOldestGoFirst) {
  Bare b;
  // Each step changes every cell: the whole pattern is kept, 2880 bytes and a little.
  const int kSteps = 13000;
  for (int i = 1; i <= kSteps; ++i) {
    b.Change([i](song::Pattern& p) {
      for (auto& cell : p.cells) cell.note = static_cast<uint8_t>(i), cell.effect = static_cast<uint8_t>(i >> 8);
    });
  }
  const auto& h = b.t.history;
  EXPECT_LE(h.Bytes(), editor::UndoHistory::kByteLimit);
  EXPECT_GE(h.UndoableSteps(), 1000u);
  EXPECT_LT(h.UndoableSteps(), static_cast<size_t>(kSteps));
  const int dropped = kSteps - static_cast<int>(h.UndoableSteps());
  while (editor::UndoChange(b.t)) {
  }
  // Back to the oldest state still held: the one after the last dropped step.
  EXPECT_EQ(b.t.editor.WorkPattern.At(10, 3).note, static_cast<uint8_t>(dropped));
  EXPECT_EQ(b.t.editor.WorkPattern.At(10, 3).effect, static_cast<uint8_t>(dropped >> 8));
  EXPECT_TRUE(b.t.history.Modified());
}

}  // namespace
}  // namespace fennick
