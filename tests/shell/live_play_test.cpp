// Live play in the whole program on the headless host, keys scripted by emulated time: the song
// runs from the timer interrupt while keys are read, and what is edited is heard at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/cell_editing.h"
#include "editor/pattern_store.h"
#include "platform/keys.h"
#include "replay/effects.h"
#include "replay/sequencer.h"
#include "replay/voice.h"
#include "commands/song_render.h"
#include "song/module_file.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace fennick {
namespace {

using testing::Harness;
using platform::KeyEvent;
using platform::PcClock;
namespace key = platform::key;
namespace fx = replay::effect;

constexpr PcClock kFrame = 23863;  // 50 frames a second

void Put(Harness& h, int pattern, int row, int channel, int note, int instrument, int e = 0, int x = 0, int y = 0) {
  h.tracker.song.Patterns[pattern].At(row, channel) =
      song::PatternCell{static_cast<uint8_t>(note), static_cast<uint8_t>(instrument), static_cast<uint8_t>(e),
                        static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

// Two patterns with notes, effects, a speed change and a jump back: the walk, the ticks and the
// effects all show in the stream.
void BuildSong(Harness& h) {
  auto& s = h.tracker.song;
  ASSERT_TRUE(editor::EnsurePattern(h.tracker, 1));
  s.OrderList[0] = 0;
  s.OrderList[1] = 1;
  s.OrderList[2] = 0;
  s.SongLength = 3;
  s.InstrumentNumber(2) = song::Instrument{{0x21, 0x01, 0x8F, 0x06, 0xF2, 0xF4, 0x45, 0x76, 0x00, 0x01, 0x0E}};
  for (int row = 0; row < 64; row += 4) Put(h, 0, row, 0, 13 + row % 12, 1);
  Put(h, 0, 2, 1, 20, 2, fx::kArpeggio, 3, 7);
  Put(h, 0, 10, 1, 22, 2, fx::kSlideUp, 0, 4);
  Put(h, 0, 12, 2, 25, 1, fx::kVolumeSlide, 0, 3);
  Put(h, 0, 16, 8, 0, 0, fx::kSetSpeed, 0, 3);
  Put(h, 1, 0, 3, 30, 2);
  Put(h, 1, 5, 3, 0, 0, fx::kPortamento, 0, 9);
  Put(h, 1, 6, 0, 8, 1, fx::kPositionJump, 0, 2);
  h.tracker.editor.WorkPattern = s.Patterns[0];
}

std::vector<host::OplWriteRecord> WritesBetween(const Harness& h, PcClock from, PcClock to) {
  std::vector<host::OplWriteRecord> out;
  for (const auto& w : h.host.OplWrites()) {
    if (w.clock >= from && w.clock < to) out.push_back(w);
  }
  return out;
}

// Plays the song with `startKey` at `start`, `stopKey` at `stop`; the writes made before `stop`.
std::vector<host::OplWriteRecord> PlayFor(KeyEvent startKey, KeyEvent stopKey, PcClock start, PcClock stop) {
  Harness h;
  h.Boot();
  BuildSong(h);
  h.host.ClearOplWrites();
  h.host.Type(startKey, start);
  h.host.Type(stopKey, stop);
  h.Run();
  return WritesBetween(h, 0, stop);
}

TEST(LivePlay, WithNoKeysItWritesWhatAltPWritesClockForClock) {
  // Both start half a frame after an interrupt, as a key typed then would.
  const PcClock start = 40 * kFrame + kFrame / 2;
  const PcClock stop = start + 300 * kFrame;
  const auto live = PlayFor(KeyEvent::Ascii(key::kCtrlP), KeyEvent::Ascii(key::kCtrlP), start, stop);
  const auto modal = PlayFor(KeyEvent::Extended(key::kAltP), KeyEvent::Ascii('x'), start, stop);
  ASSERT_GT(modal.size(), 150u);
  EXPECT_EQ(live.size(), modal.size());
  EXPECT_TRUE(live == modal);
}

// Collects what a render writes to the chip.
class WriteSink : public commands::RenderSink {
 public:
  bool Begin(std::string&) override { return true; }
  bool RegisterWrite(PcClock clock, uint8_t reg, uint8_t value, std::string&) override {
    writes.push_back({clock, reg, value});
    return true;
  }
  bool Samples(const int16_t*, size_t, std::string&) override { return true; }
  std::vector<host::OplWriteRecord> writes;
};

// From the first note's key-on on, each write at its distance from it, for `span` clocks.
std::vector<host::OplWriteRecord> FromFirstNote(const std::vector<host::OplWriteRecord>& writes, PcClock span) {
  const auto first = std::find_if(writes.begin(), writes.end(),
                                  [](const auto& w) { return w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) && w.value != 0x20; });
  std::vector<host::OplWriteRecord> out;
  for (auto w = first; w != writes.end() && w->clock - first->clock < span; ++w) {
    out.push_back({w->clock - first->clock, w->reg, w->value});
  }
  return out;
}

TEST(LivePlay, WithNoKeysItWritesWhatARenderWrites) {
  testing::TempDir dir("live");
  const std::string path = dir.Path() + "/song.fnk";
  {
    Harness maker;
    maker.Boot();
    BuildSong(maker);
    const std::vector<uint8_t> image = song::WriteModule(maker.tracker.song);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  constexpr uint64_t kFrames = 250;
  WriteSink sink;
  commands::RenderOptions options;
  options.songPath = path;
  options.frames = kFrames;
  options.chipSound = false;
  ASSERT_TRUE(commands::RenderSong(options, sink, {}).ok);

  // Live play started as the render starts Play Song: right after an interrupt.
  Harness h;
  h.Boot(false, path);
  const PcClock due = h.machine.NextInterruptDue();
  h.host.Type(KeyEvent::Ascii(key::kCtrlP), due);
  h.host.Type(KeyEvent::Ascii(key::kCtrlP), due + (kFrames + 20) * kFrame);
  h.Run();
  const auto rendered = FromFirstNote(sink.writes, (kFrames - 20) * kFrame);
  ASSERT_GT(rendered.size(), 60u);
  EXPECT_TRUE(FromFirstNote(h.host.OplWrites(), (kFrames - 20) * kFrame) == rendered);
}

uint64_t Digest(const std::vector<host::OplWriteRecord>& writes) {
  uint64_t h = 1469598103934665603ull;
  for (const auto& w : writes) {
    for (uint64_t part : {w.clock, uint64_t{w.reg}, uint64_t{w.value}}) {
      h = (h ^ part) * 1099511628211ull;
    }
  }
  return h;
}

bool KeyOn(const host::OplWriteRecord& w, int channel) { return w.reg == 0xB0 + channel && (w.value & 0x20); }

// A pattern looped live three times while a note is typed two rows ahead of the playing row and
// the instrument the song plays is changed in the maker.
TEST(LivePlay, AScriptedSessionIsHeardAtOnceAndGivesAFixedStream) {
  Harness h;
  h.Boot();
  for (int row = 0; row < 8; row += 2) Put(h, 0, row, 0, 13, 1);
  Put(h, 0, 0, 1, 17, 1);
  Put(h, 0, 7, 8, 0, 0, fx::kPatternBreak, 0, 0);  // a pass is rows 0-7
  h.tracker.editor.WorkPattern = h.tracker.song.Patterns[0];
  h.host.ClearOplWrites();
  const PcClock t0 = 40 * kFrame + kFrame / 2;
  const auto at = [&](double frames) { return static_cast<PcClock>(static_cast<double>(t0) + frames * kFrame); };
  const uint8_t noteKey = 'q';
  const int typedNote = editor::NoteForKey(h.tracker, noteKey);
  ASSERT_GT(typedNote, 0);
  h.host.Type(KeyEvent::Ascii(' '), at(-10));  // edit mode
  h.host.Type(KeyEvent::Ascii(key::kCtrlT), at(0));
  // Row 1 plays (frames 6-12 of the pass, its first row one frame short): two rows down, a note.
  for (auto k : {KeyEvent::Extended(key::kDown), KeyEvent::Extended(key::kDown), KeyEvent::Ascii(noteKey)}) {
    h.host.Type(k, at(8));
  }
  // In the second pass: the modulator's attack of instrument 1 becomes 9 in the maker.
  h.host.Type(KeyEvent::Extended(key::kAltI), at(60));
  for (uint8_t c : {uint8_t{'A'}, uint8_t{'9'}, key::kEnter}) h.host.Type(KeyEvent::Ascii(c), at(61));
  h.host.Type(KeyEvent::Ascii(key::kEsc), at(62));
  // Before the end of the third pass (55 + 56 + 56 frames).
  h.host.Type(KeyEvent::Ascii(key::kCtrlT), at(166));
  h.Run();
  EXPECT_FALSE(replay::Playing(h.tracker));
  EXPECT_EQ(h.tracker.song.Patterns[0].At(3, 0).note, typedNote) << "the typed note is in the song";

  const auto& writes = h.host.OplWrites();
  // Row 3 of the first pass starts with the interrupt of frame 20: the typed note sounds there.
  const uint8_t high = static_cast<uint8_t>(replay::NoteTable[static_cast<size_t>(typedNote)] >> 8);
  const bool heard = std::any_of(writes.begin(), writes.end(), [&](const auto& w) {
    return KeyOn(w, 0) && w.value == high && w.clock >= at(19.5) && w.clock < at(20.5);
  });
  EXPECT_TRUE(heard) << "the typed note plays in the pass it was typed in";

  // Nothing reaches the modulator's attack register while the maker is open; the next note of
  // channel 0 loads the working copy (attack 9) before its key-on.
  for (const auto& w : WritesBetween(h, at(60), at(62))) EXPECT_NE(w.reg, 0x60) << w.clock;
  const auto after = WritesBetween(h, at(62), at(166));
  const auto load = std::find_if(after.begin(), after.end(), [](const auto& w) { return w.reg == 0x60; });
  const auto keyOn = std::find_if(after.begin(), after.end(), [](const auto& w) { return KeyOn(w, 0); });
  ASSERT_NE(load, after.end());
  EXPECT_EQ(load->value >> 4, 9);
  EXPECT_LT(load - after.begin(), keyOn - after.begin());

  // Channel 1's note at row 0 starts each of the three passes (0x20 alone is a silencing's short
  // key-on, at the start and at the stop).
  EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const auto& w) { return KeyOn(w, 1) && w.value != 0x20; }),
            3);
  EXPECT_EQ(Digest(writes), 6328865849949556718ull) << "the session's register stream changed";
}

// Each key (with what closes the screen it opens) pressed during live play: whether the song
// still plays afterwards.
TEST(LivePlay, LoadsModalPlayAndQuitStopItEverythingElseKeepsItPlaying) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    bool keepsPlaying;
  };
  const std::vector<Case> cases = {
      {"Alt-P", {KeyEvent::Extended(key::kAltP), KeyEvent::Ascii('x')}, false},
      {"Alt-T", {KeyEvent::Extended(key::kAltT), KeyEvent::Ascii('x')}, false},
      {"Alt-G", {KeyEvent::Extended(key::kAltG), KeyEvent::Ascii('x')}, false},
      {"Ctrl-Q", {KeyEvent::Ascii(key::kCtrlQ), KeyEvent::Ascii('n')}, false},
      {"Alt-L", {KeyEvent::Extended(key::kAltL), KeyEvent::Ascii(key::kEsc)}, false},
      {"Ctrl-L", {KeyEvent::Ascii(key::kCtrlL), KeyEvent::Ascii(key::kEsc)}, false},
      {"Alt-I", {KeyEvent::Extended(key::kAltI), KeyEvent::Ascii(key::kEsc)}, true},
      {"F1", {KeyEvent::Extended(key::kF1), KeyEvent::Ascii(key::kEsc)}, true},
      {"Alt-O", {KeyEvent::Extended(key::kAltO), KeyEvent::Ascii(key::kEsc)}, true},
      {"Alt-E", {KeyEvent::Extended(key::kAltE), KeyEvent::Ascii(key::kEsc)}, true},
      {"edits", {KeyEvent::Ascii(' '), KeyEvent::Ascii('q'), KeyEvent::Extended(key::kDel),
                 KeyEvent::Extended(key::kPgDn), KeyEvent::Extended(key::kAlt1 + 2), KeyEvent::Extended(key::kAltZ)},
       true},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Boot();
    PcClock when = 40 * kFrame + kFrame / 2;
    h.host.Type(KeyEvent::Ascii(key::kCtrlP), when);
    for (const KeyEvent& k : c.keys) h.host.Type(k, when += 3 * kFrame);
    h.Run();
    EXPECT_EQ(replay::Playing(h.tracker), c.keepsPlaying) << c.name;
    EXPECT_FALSE(h.Ended()) << c.name;
  }
}

TEST(LivePlay, APreviewBorrowsTheChannelUntilTheSongsNextNoteReloadsItsInstrument) {
  Harness h;
  h.Boot();
  h.tracker.song.InstrumentNumber(2) = song::Instrument{{0x21, 0x01, 0x8F, 0x06, 0xF2, 0xF4, 0x45, 0x76, 0x00, 0x01, 0x0E}};
  Put(h, 0, 0, 0, 13, 2);
  Put(h, 0, 4, 0, 15, 0);  // no instrument number: the one loaded in the channel plays it
  h.tracker.editor.WorkPattern = h.tracker.song.Patterns[0];
  h.host.ClearOplWrites();
  const PcClock t0 = 40 * kFrame + kFrame / 2;
  const auto at = [&](double frames) { return static_cast<PcClock>(static_cast<double>(t0) + frames * kFrame); };
  h.host.Type(KeyEvent::Ascii(key::kCtrlP), at(0));
  h.host.Type(KeyEvent::Ascii('q'), at(10));  // edit mode off: instrument 1 on channel 0
  h.host.Type(KeyEvent::Ascii(key::kCtrlP), at(40));
  h.Run();
  const auto mod = [&](PcClock from, PcClock to) {
    int value = -1;
    for (const auto& w : WritesBetween(h, from, to)) {
      if (w.reg == 0x20) value = w.value;
    }
    return value;
  };
  EXPECT_EQ(mod(at(10), at(11)), song::DefaultInstrument[song::Instrument::ModCharacteristic]);
  EXPECT_EQ(h.tracker.replay.ChannelInstrument[0], 0) << "silenced at the stop";
  // Row 4 starts at frame 27: instrument 2 again before its note.
  EXPECT_EQ(mod(at(26.5), at(27.5)), h.tracker.song.InstrumentNumber(2)[song::Instrument::ModCharacteristic]);
  const auto row4 = WritesBetween(h, at(26.5), at(27.5));
  EXPECT_TRUE(std::any_of(row4.begin(), row4.end(), [](const auto& w) { return KeyOn(w, 0) && w.value != 0x20; }));
}

TEST(LivePlay, FollowKeepsTheCursorOnThePlayingRowUntilTheCursorIsMoved) {
  Harness h;
  h.Boot();
  const PcClock t0 = 40 * kFrame + kFrame / 2;
  const auto at = [&](double frames) { return static_cast<PcClock>(static_cast<double>(t0) + frames * kFrame); };
  h.host.Type(KeyEvent::Ascii(key::kCtrlP), at(0));
  h.host.Type(KeyEvent::Ascii(key::kCtrlQ), at(30.5));  // rows 0-4 played, row 4 plays
  h.host.Type(KeyEvent::Ascii('n'), at(30.6));          // and stays
  h.Run();
  EXPECT_EQ(h.tracker.editor.CursorRow, 4);
  EXPECT_FALSE(replay::Playing(h.tracker)) << "Ctrl-Q ends live play first";

  h.host.Type(KeyEvent::Ascii(key::kCtrlP), h.machine.Clock() + kFrame / 2);
  h.Run();
  const PcClock t1 = h.machine.Clock();
  h.host.Type(KeyEvent::Extended(key::kUp), t1 + 3 * kFrame);  // follow off, the cursor on row 63
  h.host.Type(KeyEvent::Ascii('x'), t1 + 20 * kFrame);  // row 2 plays
  h.Run();
  EXPECT_TRUE(replay::Playing(h.tracker));
  EXPECT_FALSE(h.tracker.editor.Follow);
  EXPECT_EQ(h.tracker.editor.CursorRow, 63);
  // The view shows rows 54-63 and blanks below them: the playing row 2 is out of view.
  for (int screenRow = 7; screenRow <= 25; ++screenRow) EXPECT_NE(h.Character(screenRow, 1), 0x10) << screenRow;
  h.host.Type(KeyEvent::Extended(key::kF5), h.machine.Clock() + kFrame / 2);  // the cursor to row 0
  h.host.Type(KeyEvent::Ascii('x'), h.machine.Clock() + kFrame);
  h.Run();
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
  EXPECT_EQ(h.Character(16 + h.tracker.replay.Progress.row, 1), 0x10) << "the marker shows the playing row";
}

}  // namespace
}  // namespace fennick
