// MIDI note messages to note keys, with the octave folding worked out once per change of the
// note keys, so that a message costs one look-up.
#include "host/midi/midi_keys.h"

namespace fennick::host {
namespace {

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90;
constexpr int kOctave = 12;

}  // namespace

void MidiKeys::SetNoteKeys(std::span<const uint8_t> keysByNote) {
  const int notes = static_cast<int>(keysByNote.size());
  auto keyOfNote = [&](int note) -> uint8_t {
    return note >= 1 && note <= notes ? keysByNote[static_cast<size_t>(note - 1)] : 0;
  };
  std::array<uint8_t, kPitches> table{};
  for (int pitch = 0; pitch < kPitches; ++pitch) {
    const int note = pitch - kPitchOfFirstNote + 1;
    // The nearest octave of the pitch that a key reaches; the window of the keys is wider than
    // an octave, so at most one side has one at each distance.
    for (int octaves = 0; octaves * kOctave < kPitches + notes && table[static_cast<size_t>(pitch)] == 0; ++octaves) {
      uint8_t key = keyOfNote(note + octaves * kOctave);
      if (key == 0) key = keyOfNote(note - octaves * kOctave);
      table[static_cast<size_t>(pitch)] = key;
    }
  }
  std::lock_guard lock(mutex_);
  keyOfPitch_ = table;
}

uint8_t MidiKeys::KeyForPitch(int pitch) const {
  if (pitch < 0 || pitch >= kPitches) return 0;
  std::lock_guard lock(mutex_);
  return keyOfPitch_[static_cast<size_t>(pitch)];
}

void MidiKeys::Message(std::span<const uint8_t> bytes) {
  if (bytes.size() < 3) return;
  const uint8_t kind = bytes[0] & 0xF0;
  const int pitch = bytes[1] & 0x7F;
  if (kind == kNoteOn && (bytes[2] & 0x7F) != 0) {
    NoteOn(pitch);
  } else if (kind == kNoteOff || kind == kNoteOn) {  // a note-on of velocity 0 is a note-off
    NoteOff(pitch);
  }
}

void MidiKeys::NoteOn(int pitch) {
  std::lock_guard lock(mutex_);
  const uint8_t key = keyOfPitch_[static_cast<size_t>(pitch)];
  if (key == 0) return;
  sounding_ = pitch;
  // Posted under the lock, so that keys leave in the order their messages came.
  post_(platform::KeyEvent::Ascii(key));
}

void MidiKeys::NoteOff(int pitch) {
  std::lock_guard lock(mutex_);
  if (pitch != sounding_) return;
  sounding_ = -1;
  post_(platform::KeyEvent::Ascii(platform::key::kCtrlEnter));
}

}  // namespace fennick::host
