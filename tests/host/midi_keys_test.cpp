// MIDI messages as note keys: the octave folding into the window the note keys reach, which
// note-off releases, what is not a note, and the choice of the port.
#include "host/midi/midi_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cell_editing.h"
#include "editor/note_keys.h"
#include "host/midi/midi_keyboard.h"
#include "host/midi_fake_backend.h"

namespace fennick {
namespace {

using editor::NoteLayout;
using platform::KeyEvent;
namespace key = platform::key;

// Drives MidiKeys with raw messages and checks the key events it posts, then checks how a MIDI
// port is picked, listed and opened. A pitch becomes a note key in two steps: SetNoteKeys hands
// over the table of keys for the current layout and octave shift, and each message is then looked
// up in it. The tests therefore publish a table first, except the one that shows nothing is sent
// without it. Port opening runs against FakeMidi.
struct Recorder {
  std::vector<KeyEvent> keys;
  // The callback holds a pointer to this Recorder, so the Recorder must outlive the MidiKeys that
  // posts to it. The tests declare it first for that reason.
  host::MidiKeys::Post Post() {
    return [this](KeyEvent k) { keys.push_back(k); };
  }
};

TEST(MidiKeys, APitchOutsideTheWindowIsTakenToTheNearestOctaveInsideIt) {
  struct Case {
    int shift;
    int pitch;
    int note;  // what the key sent plays
  };
  // Notes count from 1 at pitch 36, so note = pitch - 35. Whole octaves are then added or taken
  // away until the note lies in 1 to 32, or in 13 to 36 with the shift on. Pitch 127 is note 92,
  // and five octaves down gives 32. Pitch 0 is note -35, and three octaves up gives 1.
  const Case cases[] = {
      // The window C-1..G-3 with the shift off.
      {0, 36, 1},    // C two octaves below middle C: C-1
      {0, 60, 25},   // middle C: C-3
      {0, 67, 32},   // G-3, the highest key
      {0, 68, 21},   // G#3 has no key: G#2
      {0, 71, 24},   // B-3: B-2
      {0, 72, 25},   // C-4 would be note 37: C-3
      {0, 35, 12},   // the B below C-1: B-1
      {0, 0, 1},     // the lowest pitch: C three octaves up
      {0, 127, 32},  // the highest (G): G-3
      // C-2..B-3 with the shift on.
      {12, 48, 13},
      {12, 47, 24},  // B-1: B-2
      {12, 36, 13},  // C-1: C-2
      {12, 71, 36},
      {12, 72, 25},  // C-4: C-3
      {12, 127, 32},
  };
  for (NoteLayout layout : {NoteLayout::Qwertz, NoteLayout::Qwerty}) {
    host::MidiKeys midi([](KeyEvent) {});
    // Matches no shift, so the first case publishes its table. After that the table is sent again
    // only when the shift changes, as the cases are grouped by it.
    int published = -1;
    for (const Case& c : cases) {
      if (c.shift != published) {
        midi.SetNoteKeys(editor::KeysOfNotes(layout, c.shift));
        published = c.shift;
      }
      const uint8_t k = midi.KeyForPitch(c.pitch);
      // The key differs between the layouts, so it is translated back to a note and the note is
      // compared.
      EXPECT_EQ(editor::NoteForKey(layout, c.shift, k), c.note)
          << editor::NameOf(layout) << " shift " << c.shift << " pitch " << c.pitch << " key " << int{k};
    }
  }
}

TEST(MidiKeys, NoteOnsBecomeNoteKeysAndTheLastNotesOffReleasesIt) {
  // The table starts at note 1, so index 24 is note 25, which is pitch 60.
  const uint8_t c3 = editor::KeysOfNotes(NoteLayout::Qwertz, 0)[24];  // pitch 60
  const uint8_t d3 = editor::KeysOfNotes(NoteLayout::Qwertz, 0)[26];  // pitch 62
  const KeyEvent release = KeyEvent::Ascii(key::kCtrlEnter);
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> messages;
    std::vector<KeyEvent> keys;
  };
  // A release is sent only for the off of the note that sounded last. In the legato case four
  // messages give three keys, since the off of 60 comes when 62 has already taken over. An off for
  // a pitch that is not sounding gives nothing.
  const std::vector<Case> cases = {
      {"on and off", {{0x90, 60, 100}, {0x80, 60, 0}}, {KeyEvent::Ascii(c3), release}},
      {"a note-on of velocity 0 is a note-off", {{0x90, 60, 1}, {0x90, 60, 0}}, {KeyEvent::Ascii(c3), release}},
      {"any channel", {{0x9F, 62, 90}, {0x8F, 62, 90}}, {KeyEvent::Ascii(d3), release}},
      {"legato: the earlier note's off does not cut the later one",
       {{0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0x80, 62, 0}},
       {KeyEvent::Ascii(c3), KeyEvent::Ascii(d3), release}},
      {"an off without its on, and a second off", {{0x80, 62, 0}, {0x90, 60, 9}, {0x80, 60, 0}, {0x80, 60, 0}},
       {KeyEvent::Ascii(c3), release}},
      {"not notes: controller, pitch bend, program, aftertouch, short, data bytes",
       {{0xB0, 64, 127}, {0xE0, 0, 64}, {0xC0, 5}, {0xA0, 60, 50}, {0x90, 60}, {0x40, 60, 100}},
       {}},
  };
  for (const Case& c : cases) {
    // Each case gets a new MidiKeys, so a note left on in one cannot affect the next.
    Recorder out;
    host::MidiKeys midi(out.Post());
    midi.SetNoteKeys(editor::KeysOfNotes(NoteLayout::Qwertz, 0));
    for (const auto& m : c.messages) midi.Message(m);
    EXPECT_EQ(out.keys, c.keys) << c.name;
  }
}

TEST(MidiKeys, NothingIsSentBeforeTheProgramHasToldItsNoteKeys) {
  Recorder out;
  host::MidiKeys midi(out.Post());
  const std::vector<uint8_t> on = {0x90, 60, 100}, off = {0x80, 60, 0};
  midi.Message(on);
  // The off must stay silent too: no note key went out, so there is nothing to release.
  midi.Message(off);
  EXPECT_TRUE(out.keys.empty());
}

TEST(MidiPorts, APortIsChosenByNumberNameOrPartOfTheName) {
  const std::vector<host::MidiPort> ports = {
      {"alsa", 0, "Midi Through:Midi Through Port-0 14:0"},
      {"alsa", 1, "Keystation 49:Keystation 49 MIDI 1 20:0"},
      {"jack", 0, "system:midi_capture_1"},
  };
  // A number counts through the whole list, not within one system: "2" is the jack port, whose own
  // index is 0. Twenty nines do not fit in 64 bits and must select nothing instead of wrapping
  // round to a valid port. Names match in either case, so "MIDI" finds "Midi Through".
  const std::pair<std::string, std::optional<size_t>> cases[] = {
      {"1", 1},
      {"2", 2},
      {"3", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"system:midi_capture_1", 2},
      {"keystation", 1},
      {"MIDI", 0},  // the first whose name holds it
      {"piano", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [wanted, expected] : cases) {
    EXPECT_EQ(host::SelectMidiPort(ports, wanted), expected) << '"' << wanted << '"';
  }
  EXPECT_EQ(host::MidiPortLines(ports),
            (std::vector<std::string>{" 0  alsa  Midi Through:Midi Through Port-0 14:0",
                                      " 1  alsa  Keystation 49:Keystation 49 MIDI 1 20:0",
                                      " 2  jack  system:midi_capture_1"}));
  EXPECT_EQ(host::MidiPortLines({}), std::vector<std::string>{"no MIDI input ports"});
}

TEST(MidiPorts, APortThatIsNotThereIsRefusedWithThePortsThereAre) {
  testing::FakeMidi midi;
  std::string error;
  EXPECT_EQ(host::MidiKeyboard::Open(midi, "keys", [](KeyEvent) {}, error), nullptr);
  EXPECT_EQ(error, "no MIDI input port \"keys\": there are no MIDI input ports");

  midi.ports = {{"alsa", 0, "Through"}, {"alsa", 1, "Piano"}};
  EXPECT_EQ(host::MidiKeyboard::Open(midi, "keys", [](KeyEvent) {}, error), nullptr);
  EXPECT_EQ(error, "no MIDI input port \"keys\"; the ports are:\n   0  alsa  Through\n   1  alsa  Piano");
  // An unknown name is turned down before the backend is asked to open anything.
  EXPECT_FALSE(midi.opened);

  midi.refusal = "device busy";
  EXPECT_EQ(host::MidiKeyboard::Open(midi, "piano", [](KeyEvent) {}, error), nullptr);
  // The message names the port as the system lists it, "Piano", not as it was typed.
  EXPECT_EQ(error, "Piano: device busy");

  midi.refusal.clear();
  auto keyboard = host::MidiKeyboard::Open(midi, "piano", [](KeyEvent) {}, error);
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(midi.opened, (host::MidiPort{"alsa", 1, "Piano"}));
}

}  // namespace
}  // namespace fennick
