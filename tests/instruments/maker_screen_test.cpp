// The instrument maker on the whole program: its screen, its keys and what they do to the song
// and to the chip's registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/golden_screen.h"
#include "instruments/param_cursor.h"
#include "platform/keys.h"
#include "replay/voice.h"
#include "song/instrument_params.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace key = platform::key;
using song::Instrument;
using testing::Harness;
using testing::MatchesGoldenScreen;

// HighlightedSpans finds the cursor's area by this attribute alone, so any other cell of the box
// drawn with it would count as highlighted too.
constexpr uint8_t kHighlight = 0x1F;

// Unused places are filled with spaces, but the length is that of the text given: "Bass" and
// "Bass" followed by twelve spaces hold the same characters with lengths 4 and 16. The text must
// fit the character array, because the copy does not check it.
song::InstrumentName NameOf(std::string_view text) {
  song::InstrumentName name;
  name.length = static_cast<uint8_t>(text.size());
  name.characters.fill(' ');
  std::copy(text.begin(), text.end(), name.characters.begin());
  return name;
}

// Each test gets its own fixture object, and so its own booted program, song and chip state. Keys
// are given with Ext, Key and Type, and their effect is looked at only after Run.
class MakerTest : public ::testing::Test {
 protected:
  void SetUp() override { h.BootAndRun(); }
  void Open() { h.Ext(key::kAltI).Run(); }
  // This is the program's live state and not a snapshot; it can still be read after the maker has
  // been left.
  instruments::MakerState& Maker() { return h.tracker.maker; }
  // What the chip's registers of `channel` hold, as instrument bytes.
  Instrument ChannelBytes(int channel) const {
    const auto& shadow = h.tracker.replay.OplShadow;
    const int slot = replay::OperatorSlot[static_cast<size_t>(channel)];
    auto at = [&](int reg) { return shadow[static_cast<size_t>(reg)]; };
    // The order is that of Instrument's bytes, so ModWaveSelect (0xE0) is the eighth and
    // ModScaleLevel (0x40) the tenth. The 0xC0 register goes by channel, the others by operator
    // slot, with operator 2 three registers after operator 1. A changed order would break every
    // comparison with an EditBuffer or a song instrument.
    return Instrument{{at(0xC0 + channel), at(0x20 + slot), at(0x23 + slot), at(0x60 + slot),
                       at(0x63 + slot), at(0x80 + slot), at(0x83 + slot), at(0xE0 + slot),
                       at(0xE3 + slot), at(0x40 + slot), at(0x43 + slot)}};
  }
  // The highlighted cells of the box, as the spans they form.
  std::vector<instruments::ScreenSpan> HighlightedSpans() const {
    std::vector<instruments::ScreenSpan> spans;
    for (int row = 1; row <= 21; ++row) {
      for (int column = 1; column <= 52; ++column) {
        if (h.Attribute(row, column) != kHighlight) continue;
        // A cell extends the last span only if it follows directly in the same row. A gap, or a
        // highlight going on in the next row, starts a new span, so a stray highlighted cell makes
        // the comparison with CursorArea fail.
        if (!spans.empty() && spans.back().row == row && spans.back().last == column - 1) {
          spans.back().last = column;
        } else {
          spans.push_back({row, column, column});
        }
      }
    }
    return spans;
  }

  Harness h;
};

TEST_F(MakerTest, OpensOverTheMainScreenOnAFreshSong) {
  Open();
  EXPECT_TRUE(MatchesGoldenScreen(h, "maker_fresh"));
  EXPECT_EQ(Maker().EditBuffer, song::DefaultInstrument);
  // No key has been pressed in the maker yet, so these register values can come only from the
  // opening itself.
  EXPECT_EQ(ChannelBytes(0), song::DefaultInstrument) << "the instrument is sent on opening";
  EXPECT_EQ(h.tracker.replay.ChannelInstrument[0], 1);
}

// The range row follows the cursor: the field's own range, the name's length, blank elsewhere.
TEST_F(MakerTest, TheRangeRowNamesTheRangeOfTheFieldUnderTheCursor) {
  Open();
  // Each walk goes on from where the one before it ended. Five moves down from position 0 reach
  // the volume at 10, seven more reach 24, and then single moves reach 25, the name and save.
  const std::pair<std::vector<uint8_t>, std::string> walks[] = {
      {{}, "Range: 0-15"},                         // attack, operator 1
      // Shift with an arrow moves as the arrow does here (only the main screen selects with it).
      {{key::kShiftDown, key::kDown, key::kDown, key::kDown, key::kDown}, "Range: 0-63"},  // volume
      {{key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown}, "Range: 0-1"},
      {{key::kDown}, "Range: 0-7"},                // mod. feedback
      {{key::kDown}, "Name: up to 16 characters"},
      {{key::kDown}, ""},                          // save
  };
  for (const auto& [keys, text] : walks) {
    for (uint8_t k : keys) h.Ext(k);
    h.Run();
    // Columns 3 to 50 are 48 cells. Padding the expected text to that width makes the test fail if
    // the end of a longer, earlier text is left in the row.
    EXPECT_EQ(h.Text(17, 3, 50), text + std::string(48 - text.size(), ' ')) << text;
  }
}

TEST_F(MakerTest, ATypedEntryRewritesItsCellHighlightedAndSendsTheInstrument) {
  Open();
  h.Type("V40").Key(key::kEnter).Run();
  EXPECT_TRUE(MatchesGoldenScreen(h, "maker_typed_entry"));
  EXPECT_EQ(Maker().Values[10], 40);
  // The screen shows a volume, while the chip's byte holds an attenuation, so 40 is kept as 63 -
  // 40 = 23. The comparison covers the whole byte, so the key scale bits above the level must be 0
  // as well.
  EXPECT_EQ(Maker().EditBuffer[Instrument::ModScaleLevel], 63 - 40);
  EXPECT_EQ(ChannelBytes(0), Maker().EditBuffer);
  EXPECT_EQ(h.tracker.song.InstrumentNumber(1), song::DefaultInstrument) << "stored only on leaving";
}

// Every value key: the cursor goes to its position and its entry is limited to the value's
// maximum (typing the largest number the field takes).
TEST_F(MakerTest, EveryValueKeySelectsItsPositionAndClampsItsEntry) {
  struct Case {
    uint8_t code;
    int position;
  };
  // Up to position 23 the even positions belong to operator 1 and take a capital letter, and the
  // odd ones to operator 2 and take the same letter with Ctrl, as 'A' and 1. Position 19 is the
  // exception: its code is 11, Ctrl+K, and not the 10 of Ctrl+J.
  const Case cases[] = {{'A', 0},  {1, 1},    {'D', 2},  {4, 3},   {'S', 4},   {19, 5},  {'R', 6},
                        {18, 7},   {'W', 8},  {23, 9},   {'V', 10}, {22, 11},  {'L', 12}, {12, 13},
                        {'F', 14}, {6, 15},   {'I', 16}, {9, 17},  {'J', 18},  {11, 19}, {'U', 20},
                        {21, 21},  {'C', 22}, {3, 23},   {'M', 24}, {'B', 25}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE("key code " + std::to_string(c.code));
    const uint8_t maximum = song::ParamTable[static_cast<size_t>(c.position)].maximum;
    h.Key(c.code).Type(maximum >= 10 ? "99" : "9").Key(key::kEnter).Run();
    EXPECT_EQ(Maker().ParamCursor, c.position);
    EXPECT_EQ(Maker().Values[c.position], maximum);
    EXPECT_EQ(HighlightedSpans(), std::vector{instruments::CursorArea(c.position)});
  }
  // By now every value stands at its maximum, so this also shows that full neighbouring fields do
  // not spill into each other when packed.
  EXPECT_EQ(Maker().EditBuffer, song::PackParams(Maker().Values));
  EXPECT_EQ(ChannelBytes(0), Maker().EditBuffer);
}

TEST_F(MakerTest, TypedEntryClampsRefusesAnEmptyEntryAndEscKeepsTheValue) {
  Open();
  // The three entries cover a two-digit clamp (99 to 63), a one-digit clamp (9 to 3) and a typed
  // 0, which is a valid entry, unlike an empty one.
  h.Type("V99").Key(key::kEnter).Type("W9").Key(key::kEnter).Type("M0").Key(key::kEnter).Run();
  EXPECT_EQ(Maker().Values[10], 63);
  EXPECT_EQ(Maker().Values[8], 3);
  EXPECT_EQ(Maker().Values[24], 0);
  EXPECT_EQ(h.Text(8, 30, 31), "63");
  EXPECT_EQ(h.Text(7, 30, 31), " 3");

  // Enter on an empty field beeps and asks again; Esc then keeps what was there before.
  h.Type("V").Key(key::kEnter).Run();
  // The count runs from the start of the test, so it also shows that the clamped entries above did
  // not beep.
  EXPECT_EQ(h.host.Bells(), 1);
  EXPECT_EQ(h.Text(8, 30, 32), "   ") << "the field is asked again, empty";
  // The digit typed before Esc is dropped, so the value is 63 again and not 1.
  h.Type("1").Key(key::kEsc).Run();
  EXPECT_EQ(Maker().Values[10], 63);
  EXPECT_EQ(h.Text(8, 30, 31), "63");
  EXPECT_EQ(h.Attribute(8, 30), kHighlight);
}

TEST_F(MakerTest, EscInAnEntryStillSendsTheInstrumentAndReducesAValueFromAFile) {
  // The byte is put into the song before opening, because the maker works on its own copy in
  // EditBuffer.
  h.tracker.song.InstrumentNumber(1)[Instrument::ModWaveSelect] = 0x05;
  Open();
  h.Type("q").Run();
  // Bit 0x20 of register 0xB0 is channel 0's key-on bit. It must be seen set here, or finding it
  // clear after Esc would prove nothing.
  EXPECT_EQ(h.tracker.replay.OplShadow[0xB0] & 0x20, 0x20) << "the previewed note sounds";
  h.Type("W").Key(key::kEsc).Run();
  // The value is limited to the maximum and not masked: keeping the low two bits of 5 would give
  // 1.
  EXPECT_EQ(Maker().Values[8], 3) << "a wave select of 5 is reduced even by Esc";
  EXPECT_EQ(ChannelBytes(0)[Instrument::ModWaveSelect], 3);
  EXPECT_EQ(h.tracker.replay.OplShadow[0xB0] & 0x20, 0) << "sending silenced the note";
  EXPECT_EQ(h.Text(20, 3, 5), "   ") << "and blanked the note name";
}

// The cursor table, walked with the arrow keys: after each move exactly the area of the expected
// position is highlighted.
TEST_F(MakerTest, ArrowKeysWalkTheCursorTableAndRepaintOnlyTheirAreas) {
  struct Step {
    uint8_t scan;
    int to;
  };
  // The steps form one walk from position 0. A key with nowhere to go leaves the cursor in place,
  // as Up at 0 and 1 or Down at 23 and 28. The bottom positions are not in number order: Right
  // goes from 28 to 29 and then to 27.
  const Step walk[] = {
      {key::kUp, 0},     {key::kLeft, 1},   {key::kUp, 1},     {key::kDown, 3},   {key::kRight, 2},
      {key::kDown, 4},   {key::kDown, 6},   {key::kDown, 8},   {key::kDown, 10},  {key::kDown, 12},
      {key::kDown, 14},  {key::kDown, 16},  {key::kDown, 18},  {key::kDown, 20},  {key::kDown, 22},
      {key::kRight, 23}, {key::kDown, 23},  {key::kUp, 21},    {key::kDown, 23},  {key::kLeft, 22},
      {key::kDown, 24},  {key::kRight, 24}, {key::kDown, 25},  {key::kLeft, 25},  {key::kDown, 26},
      {key::kRight, 26}, {key::kDown, 28},  {key::kDown, 28},  {key::kRight, 29}, {key::kRight, 27},
      {key::kUp, 27},    {key::kDown, 27},  {key::kLeft, 29},  {key::kUp, 26},    {key::kUp, 25},
      {key::kUp, 24},    {key::kUp, 22},    {key::kUp, 20},
  };
  Open();
  for (const Step& s : walk) {
    h.Ext(s.scan).Run();
    // A wrong position ends the test at once, since each later step starts from this one.
    ASSERT_EQ(Maker().ParamCursor, s.to);
    EXPECT_EQ(HighlightedSpans(), std::vector{instruments::CursorArea(s.to)}) << "at " << s.to;
  }
}

TEST_F(MakerTest, NameEntryFillsSixteenCharactersAndEscShowsTheNameHeld) {
  h.tracker.song.NameNumber(1) = NameOf("Old name");
  Open();
  h.Type("NBass").Key(key::kEnter).Run();
  EXPECT_EQ(Maker().ParamCursor, instruments::kNamePosition);
  // Four letters were typed, yet the name held is sixteen characters long, filled up with spaces.
  EXPECT_EQ(Maker().NameBuffer, NameOf("Bass            "));
  EXPECT_EQ(h.Text(18, 28, 43), "Bass            ");
  EXPECT_EQ(h.tracker.song.NameNumber(1), NameOf("Old name")) << "stored only on leaving";

  h.Type("NXy").Key(key::kEsc).Run();
  EXPECT_EQ(Maker().NameBuffer, NameOf("Bass            "));
  EXPECT_EQ(h.Text(18, 28, 43), "Bass            ") << "the field shows NameBuffer again";
  EXPECT_EQ(HighlightedSpans(), std::vector{instruments::CursorArea(instruments::kNamePosition)});

  // The first Enter opens the entry and the second ends it with nothing typed. Unlike a value
  // field, the name accepts this and becomes sixteen spaces.
  h.Key(key::kEnter).Key(key::kEnter).Run();  // Enter on the name position: an empty name
  EXPECT_EQ(Maker().NameBuffer, NameOf("                "));
}

// "+" stores the edited instrument before stepping; the new one is shown whole, with nothing
// left behind of a three-digit value or of a longer name.
TEST_F(MakerTest, PlusStoresThenShowsTheNextInstrumentWhole) {
  auto& song = h.tracker.song;
  // Some bytes lie outside what the fields accept, to get three-digit values on the screen: the
  // wave select 0xFF shows as 255, and 0xFE shows as 127 once its lowest bit, the connection, is
  // shifted out.
  song.InstrumentNumber(1) = Instrument{{0xFE, 0x21, 0x01, 0xF0, 0xF0, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x00}};
  song.NameNumber(1) = NameOf("Sixteen chars ok");
  song.InstrumentNumber(2) = Instrument{{0x02, 0x01, 0x02, 0x53, 0x64, 0x25, 0x36, 0x01, 0x02, 0x4A, 0x85}};
  song.NameNumber(2) = NameOf("Bell");
  Open();
  EXPECT_EQ(h.Text(7, 30, 32), "255");
  EXPECT_EQ(h.Text(16, 30, 32), "127");
  h.Type("V7").Key(key::kEnter).Type("+").Run();
  EXPECT_TRUE(MatchesGoldenScreen(h, "maker_after_plus"));
  EXPECT_EQ(song.InstrumentNumber(1)[Instrument::ModScaleLevel], 63 - 7);
  // An out-of-range value is reduced only when its own field is entered; editing the volume leaves
  // this one as it was.
  EXPECT_EQ(song.InstrumentNumber(1)[Instrument::ModWaveSelect], 0xFF) << "only the edited value changed";
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 2);
  EXPECT_EQ(Maker().EditBuffer, song.InstrumentNumber(2));
  EXPECT_EQ(ChannelBytes(0), song.InstrumentNumber(2));
  EXPECT_EQ(h.tracker.replay.ChannelInstrument[0], 2);

  h.Type("-").Run();
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 1);
  EXPECT_EQ(h.Text(18, 28, 43), "Sixteen chars ok");
}

TEST_F(MakerTest, PlusAtThirtyOneAndMinusAtOneChangeNothing) {
  struct Case {
    uint8_t start;
    char step;
  };
  for (Case c : {Case{31, '+'}, Case{1, '-'}}) {
    h.tracker.editor.CurrentInstrument = c.start;
    Open();
    // The edit makes EditBuffer differ from the song, so that a store made by the refused step
    // would be noticed.
    h.Type("V9").Key(key::kEnter).Run();
    // The count is taken after the edit, which sends the instrument itself, so only writes caused
    // by the step key can change it.
    const size_t writes = h.host.OplWrites().size();
    h.Key(static_cast<uint8_t>(c.step)).Run();
    EXPECT_EQ(h.tracker.editor.CurrentInstrument, c.start);
    EXPECT_EQ(h.tracker.song.InstrumentNumber(c.start), song::DefaultInstrument) << "not even stored";
    EXPECT_EQ(h.host.OplWrites().size(), writes);
    // Esc stores the edit and returns to the main screen, where the next case can open the maker.
    // The cases use instruments 31 and 1, so the first one's store does not touch the second.
    h.Key(key::kEsc).Run();
  }
}

TEST_F(MakerTest, PasteBeforeAnyCopyDoesNothingThenPastesTheBytesWithoutTheName) {
  auto& song = h.tracker.song;
  song.InstrumentNumber(3) = Instrument{{0x0E, 0x41, 0x22, 0xF1, 0xA2, 0x13, 0x24, 0x01, 0x02, 0x10, 0x05}};
  song.NameNumber(3) = NameOf("Organ");
  song.NameNumber(4) = NameOf("Empty slot");
  h.tracker.editor.CurrentInstrument = 3;
  Open();
  const size_t writes = h.host.OplWrites().size();
  h.Ext(key::kF4).Run();
  EXPECT_EQ(Maker().EditBuffer, song.InstrumentNumber(3));
  EXPECT_EQ(h.host.OplWrites().size(), writes) << "F4 before any F2 sends nothing";

  // F2 copies instrument 3, "+" goes on to 4, and F4 pastes there with the cursor moved off its
  // first position.
  h.Ext(key::kF2).Type("+").Ext(key::kDown).Ext(key::kF4).Run();
  EXPECT_TRUE(MatchesGoldenScreen(h, "maker_after_paste"));
  EXPECT_EQ(Maker().EditBuffer, song.InstrumentNumber(3));
  EXPECT_EQ(Maker().NameBuffer, NameOf("Empty slot"));
  EXPECT_EQ(ChannelBytes(0), song.InstrumentNumber(3));
  EXPECT_EQ(song.InstrumentNumber(4), song::DefaultInstrument) << "stored only on leaving";
  h.Key(key::kEsc).Run();
  EXPECT_EQ(song.InstrumentNumber(4), song.InstrumentNumber(3));

  // A new opening has a new clipboard.
  Open();
  h.Type("V5").Key(key::kEnter).Ext(key::kF4).Run();
  // Instrument 4 now holds the pasted level byte 0x10, a volume of 47. A clipboard kept from the
  // first opening would bring that back in place of the 5.
  EXPECT_EQ(Maker().Values[10], 5);
}

TEST_F(MakerTest, NoteKeysPreviewOnTheCursorsChannelWithTheirName) {
  h.Key(key::kTab).Key(key::kTab).Key(key::kTab).Run();  // channel 3 on the main screen
  Open();
  EXPECT_EQ(h.tracker.replay.ChannelInstrument[3], 1) << "the instrument goes to the cursor's channel";
  struct Case {
    uint8_t code;
    const char* shown;
    bool sounds;
  };
  const Case cases[] = {{'q', "C-2", true}, {'1', "   ", false}, {'/', "E-2", true},
                        {'*', "   ", false}, {'y', "C-1", true}, {'E', "   ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.code)));
    // Without this release, the key-on bit of a sounding case would still be set when a key
    // without a note follows it.
    h.Key(key::kCtrlEnter).Run();  // released before each key
    // Clearing after the release leaves only this key's own writes to be checked below.
    h.host.ClearOplWrites();
    h.Key(c.code).Run();
    EXPECT_EQ(h.Text(20, 3, 5), c.shown);
    EXPECT_EQ((h.tracker.replay.OplShadow[0xB3] & 0x20) != 0, c.sounds);
    for (const auto& w : h.host.OplWrites()) {
      EXPECT_TRUE(w.reg == 0xA3 || w.reg == 0xB3) << "only channel 3's frequency is written";
    }
  }
  h.Key('q').Key(key::kCtrlEnter).Run();
  // 0xDF clears just the key-on bit. The block and the upper F-number bits stay, so the note keeps
  // its pitch while it is released.
  EXPECT_EQ(h.tracker.replay.OplShadow[0xB3], (replay::NoteTable[13] >> 8) & 0xDF) << "Ctrl+Enter releases";
}

TEST_F(MakerTest, EscStoresSilencesAllVoicesAndTheMainScreenIsDrawnAgain) {
  Open();
  h.Type("V20").Key(key::kEnter).Type("NLead").Key(key::kEnter).Type("q").Key(key::kEsc).Run();
  const auto& t = h.tracker;
  EXPECT_EQ(t.song.InstrumentNumber(1), Maker().EditBuffer);
  EXPECT_EQ(t.song.InstrumentNumber(1)[Instrument::ModScaleLevel], 63 - 20);
  EXPECT_EQ(t.song.NameNumber(1), NameOf("Lead            "));
  for (int channel = 0; channel < 9; ++channel) {
    // Opening had put instrument 1 on channel 0, and leaving sets all nine channels to 0, not just
    // the one used for the preview.
    EXPECT_EQ(t.replay.ChannelInstrument[static_cast<size_t>(channel)], 0);
    EXPECT_EQ(t.replay.OplShadow[static_cast<size_t>(0xB0 + channel)] & 0x20, 0);
  }
  EXPECT_TRUE(MatchesGoldenScreen(h, "maker_left"));

  // Enter on the quit position leaves the same way.
  Open();
  h.Ext(key::kRight).Type("+").Run();
  EXPECT_EQ(h.tracker.editor.CurrentInstrument, 2);
  // Esc after Alt+S only ends that step: the maker is still open, and it takes Right and Enter on
  // the quit position to leave it.
  h.Ext(key::kAltS).Key(key::kEsc).Ext(key::kRight).Key(key::kEnter).Run();
  EXPECT_EQ(Maker().ParamCursor, instruments::kQuitPosition);
  EXPECT_EQ(h.Text(5, 1, 14), "Instrument:  2") << "the new number stays current";
  EXPECT_EQ(h.Text(1, 1, 7), "Pattern");
}

}  // namespace
}  // namespace fennick
