// A MIDI keyboard played into the whole program through the same path as in the terminal: the
// port's messages become keys of the host, from the note keys the program tells the host.
#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "host/midi/midi_keyboard.h"
#include "host/midi_fake_backend.h"
#include "platform/keys.h"
#include "replay/voice.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace key = platform::key;
using testing::Harness;

class MidiProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    midi.ports = {{"alsa", 0, "Piano"}};
    std::string error;
    keyboard = host::MidiKeyboard::Open(midi, "piano", [this](platform::KeyEvent k) { h.host.Type(k); }, error);
    ASSERT_NE(keyboard, nullptr) << error;
    h.host.SetNoteKeysListener([this](std::span<const uint8_t> keys) { keyboard->SetNoteKeys(keys); });
    h.BootAndRun();
  }
  void Play(int pitch) {
    midi.NoteOn(pitch);
    h.Run();
  }
  void Lift(int pitch) {
    midi.NoteOff(pitch);
    h.Run();
  }
  // The frequency word channel 0 holds on the chip, the key-on bit included.
  int Channel0Word() const {
    const auto& shadow = h.tracker.replay.OplShadow;
    return (shadow[0xB0] << 8) | shadow[0xA0];
  }
  const song::PatternCell& Cell(int row) const { return h.tracker.editor.WorkPattern.At(row, 0); }

  Harness h;
  testing::FakeMidi midi;
  std::unique_ptr<host::MidiKeyboard> keyboard;
};

TEST_F(MidiProgramTest, InEditModeANoteOnEntersTheNoteAndTheNoteOffReleasesIt) {
  h.Key(key::kSpace).Key('+').Run();  // edit mode on, instrument 2
  Play(60);                           // middle C
  EXPECT_EQ(Cell(0).note, 25);
  EXPECT_EQ(Cell(0).instrument, 2);
  EXPECT_EQ(h.tracker.editor.CursorRow, 1);
  EXPECT_EQ(Channel0Word(), replay::NoteTable[25]) << "the note sounds";
  Lift(60);
  EXPECT_EQ(Channel0Word(), replay::NoteTable[25] & ~0x2000) << "released";
  EXPECT_EQ(h.tracker.editor.CursorRow, 1) << "the release enters nothing";
  EXPECT_EQ(Cell(1).note, 0);
}

TEST_F(MidiProgramTest, TheOctaveShiftMovesTheWindowThePitchesAreFoldedInto) {
  h.Key(key::kSpace).Run();
  Play(71);  // B-3 is beyond the keys with the shift off: B-2
  h.Ext(key::kShiftF1).Run();
  Play(71);  // now it is reached
  Play(60);  // C-3 and C-2 by other keys than with the shift off
  Play(48);
  Play(36);  // C-1 is not reached: C-2
  h.Ext(key::kShiftF1).Run();
  Play(36);
  const int expected[] = {24, 36, 25, 13, 13, 1};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(Cell(row).note, expected[row]) << "row " << row;
}

TEST_F(MidiProgramTest, WithEditModeOffANoteOnOnlySoundsTheNote) {
  Play(64);
  EXPECT_EQ(Channel0Word(), replay::NoteTable[29]);
  EXPECT_EQ(Cell(0).note, 0);
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
}

TEST_F(MidiProgramTest, InTheInstrumentMakerANoteOnPreviewsWithItsName) {
  h.Ext(key::kAltI).Run();
  Play(50);  // D-2
  EXPECT_EQ(h.Text(20, 3, 5), "D-2");
  EXPECT_EQ(Channel0Word(), replay::NoteTable[15]);
  Lift(50);
  EXPECT_EQ(Channel0Word(), replay::NoteTable[15] & ~0x2000);
  h.Key(key::kEsc).Run();
  EXPECT_EQ(Cell(0).note, 0) << "the maker enters nothing";
}

}  // namespace
}  // namespace fennick
