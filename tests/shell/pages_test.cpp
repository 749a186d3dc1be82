// The order-list page (Ctrl-O) and the instruments page (Ctrl-N): what they show, what their keys
// do to the song, each change one undo step, and the main screen as it was once they close.
#include <gtest/gtest.h>

#include <string>

#include "editor/golden_screen.h"
#include "editor/pattern_store.h"
#include "platform/keys.h"
#include "song/song.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace key = platform::key;
using testing::Harness;
using testing::MatchesGoldenScreen;

song::InstrumentName Name(std::string_view text) {
  song::InstrumentName name;
  for (size_t i = 0; i < text.size() && i < name.characters.size(); ++i) {
    name.characters[i] = static_cast<uint8_t>(text[i]);
  }
  return name;
}

// A song of four positions (patterns 0, 1, 0, 2), restart 1, and two named instruments, one
// that can sound.
void FourPositions(Harness& h) {
  auto& s = h.tracker.song;
  s.OrderList[0] = 0;
  s.OrderList[1] = 1;
  s.OrderList[2] = 0;
  s.OrderList[3] = 0x2A;
  s.SongLength = 4;
  s.RestartPosition = 1;
  s.NameNumber(2) = Name("Bass drum");
  s.NameNumber(5) = Name("Organ");
  auto& organ = s.InstrumentNumber(5);
  organ[song::Instrument::CarAttackDecay] = 0xF2;
  organ[song::Instrument::CarScaleLevel] = 0x00;
  h.tracker.history.Reset(h.tracker);  // this is the song the history starts from
}

TEST(OrderListPage, ShowsEveryPositionAndItsKeysChangeTheSongOneUndoStepEach) {
  Harness h;
  h.BootAndRun();
  FourPositions(h);
  h.Key(key::kCtrlO).Ext(key::kRight).Run();
  EXPECT_TRUE(MatchesGoldenScreen(h, "order_page"));
  auto& s = h.tracker.song;

  h.Type("0b").Run();  // position 1 gets pattern 0B; the cursor goes on
  EXPECT_EQ(s.OrderList[1], 0x0B);
  h.Ext(key::kIns).Run();  // at position 2: a copy of its pattern, the song one longer
  EXPECT_EQ(s.SongLength, 5);
  EXPECT_EQ(s.OrderList[2], 0);
  EXPECT_EQ(s.OrderList[4], 0x2A);
  h.Ext(key::kDel).Ext(key::kDel).Run();
  EXPECT_EQ(s.SongLength, 3);
  EXPECT_EQ(s.OrderList[2], 0x2A);
  h.Ext(key::kEnd).Type("r").Run();
  EXPECT_EQ(s.RestartPosition, 2);
  h.Ext(key::kLeft).Key(key::kEnter).Run();  // the editor to position 1, pattern 0B
  EXPECT_EQ(h.tracker.editor.OrderCursor, 1);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 0x0B);
  EXPECT_EQ(h.Row(1).substr(0, 22), "Pattern [@O]rder   1: ") << "the main screen is back, at position 1";

  // Each change one step: the restart, the two deletions, the insertion, the typed number.
  h.Ext(key::kAltZ).Run();
  EXPECT_EQ(s.RestartPosition, 1);
  h.Ext(key::kAltZ).Ext(key::kAltZ).Run();
  EXPECT_EQ(s.SongLength, 5);
  h.Ext(key::kAltZ).Run();
  EXPECT_EQ(s.SongLength, 4);
  EXPECT_EQ(s.OrderList[1], 0x0B);
  h.Ext(key::kAltZ).Run();
  EXPECT_EQ(s.OrderList[1], 1);
}

TEST(OrderListPage, EscLeavesTheEditorWhereItWasAndASingleDigitNeedsEnter) {
  Harness h;
  h.BootAndRun();
  FourPositions(h);
  h.Key(key::kCtrlO).Ext(key::kDown).Type("7").Run();
  EXPECT_EQ(h.tracker.song.OrderList[16], 0) << "one digit waits for the second";
  h.Key(key::kEsc).Run();
  EXPECT_EQ(h.tracker.song.OrderList[16], 0) << "Esc drops it";
  EXPECT_EQ(h.tracker.editor.OrderCursor, 0);
  h.Key(key::kCtrlO).Ext(key::kDown).Type("7").Key(key::kEnter).Run();
  EXPECT_EQ(h.tracker.song.OrderList[16], 7);
  EXPECT_EQ(h.tracker.editor.OrderCursor, 16);
  EXPECT_EQ(h.tracker.editor.CurrentPattern, 7);
}

TEST(InstrumentListPage, ListsTheInstrumentsAndCopiesOneSlotToAnotherInOneUndoStep) {
  Harness h;
  h.BootAndRun();
  FourPositions(h);
  h.Key(key::kCtrlN).Ext(key::kDown).Run();
  EXPECT_TRUE(MatchesGoldenScreen(h, "instrument_page"));
  auto& s = h.tracker.song;
  const song::Instrument organ = s.InstrumentNumber(5);
  const song::Instrument before = s.InstrumentNumber(20);
  // Instrument 5, F3; instrument 20 (second column), F4.
  h.Ext(key::kDown).Ext(key::kDown).Ext(key::kDown).Ext(key::kF3).Run();
  h.Ext(key::kRight).Ext(key::kUp).Ext(key::kF4).Run();
  EXPECT_EQ(s.InstrumentNumber(20), organ);
  EXPECT_EQ(s.NameNumber(20).Text(), s.NameNumber(5).Text());
  h.Key(key::kEnter).Run();
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 20);
  h.Ext(key::kAltZ).Run();
  EXPECT_EQ(s.InstrumentNumber(20), before) << "one undo takes the copy back, bytes and name";
  EXPECT_NE(s.NameNumber(20).Text(), s.NameNumber(5).Text());
}

TEST(InstrumentListPage, SpacePlaysTheInstrumentOnTheEditorsChannelAtC2OrC3) {
  Harness h;
  h.BootAndRun();
  FourPositions(h);
  h.tracker.editor.CurrentChannel = 2;
  h.Key(key::kCtrlN).Ext(key::kDown).Ext(key::kDown).Ext(key::kDown).Ext(key::kDown).Key(key::kSpace).Run();
  EXPECT_EQ(h.tracker.replay.ChannelInstrument[2], 5);
  EXPECT_EQ(h.tracker.replay.OplShadow[0xB2] & 0x20, 0x20) << "a note sounds on channel 3";
  const uint8_t c2Block = h.tracker.replay.OplShadow[0xB2] & 0x1C;
  h.Key(key::kEsc).Ext(key::kShiftF1).Key(key::kCtrlN).Key(key::kSpace).Run();
  EXPECT_EQ(h.tracker.replay.OplShadow[0xB2] & 0x1C, c2Block + 4) << "an octave higher with the shift";
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 1) << "hearing one changes nothing";
}

// The order-list page during live play: a pattern number typed for the next position is what the
// song plays there (pattern 1's note on channel 1), without stopping.
TEST(OrderListPage, AChangeIsHeardAtOnceInLivePlay) {
  constexpr platform::PcClock kFrame = 23863;  // 50 frames a second
  Harness h;
  h.Boot();
  auto& s = h.tracker.song;
  ASSERT_TRUE(editor::EnsurePattern(h.tracker, 1));
  s.Patterns[1].At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};
  s.OrderList[0] = 0;
  s.OrderList[1] = 0;
  s.SongLength = 2;
  h.tracker.history.Reset(h.tracker);
  const platform::PcClock start = 10 * kFrame;
  h.host.Type(platform::KeyEvent::Ascii(key::kCtrlP), start);
  for (const platform::KeyEvent k : {platform::KeyEvent::Ascii(key::kCtrlO), platform::KeyEvent::Extended(key::kRight),
                                     platform::KeyEvent::Ascii('0'), platform::KeyEvent::Ascii('1'),
                                     platform::KeyEvent::Ascii(key::kEsc)}) {
    h.host.Type(k, start + 20 * kFrame);
  }
  // Position 0 lasts 64 rows of 6 frames; position 1 starts after it.
  const platform::PcClock secondPosition = start + 64 * 6 * kFrame;
  h.host.Type(platform::KeyEvent::Ascii(key::kCtrlP), secondPosition + 20 * kFrame);
  h.host.ClearOplWrites();
  h.Run();
  EXPECT_EQ(s.OrderList[1], 1);
  bool keyedOn = false;
  for (const auto& w : h.host.OplWrites()) {
    keyedOn = keyedOn || (w.clock >= secondPosition - kFrame && w.reg == 0xB0 && (w.value & 0x20) != 0);
  }
  EXPECT_TRUE(keyedOn) << "pattern 1's note at position 1";
}

}  // namespace
}  // namespace fennick
