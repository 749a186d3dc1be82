// A MIDI keyboard's messages as the tracker's own keys. A note-on becomes the note key that
// plays that pitch now: the program tells which key plays which note (Host::SetNoteKeys, with
// its octave shift and layout applied), and a pitch beyond the notes those keys reach is taken
// to the nearest octave that they reach. The note-off of the note played last becomes Ctrl-Enter,
// which releases the note on the cursor's channel; a note-off of an earlier note, already
// replaced on that channel, changes nothing. Velocity and the MIDI channel are not looked at.
// Until the program has told its note keys, notes give nothing.
//
// Thread-safe: messages come on the MIDI library's thread, the note keys on the program's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "platform/keys.h"

namespace fennick::host {

class MidiKeys {
 public:
  // Where the keys go: the host's key input, from any thread.
  using Post = std::function<void(platform::KeyEvent)>;

  // The MIDI pitch of the program's first note, C-1: its frequency word sounds at 65.4 Hz, the
  // C two octaves below middle C.
  static constexpr int kPitchOfFirstNote = 36;

  explicit MidiKeys(Post post) : post_(std::move(post)) {}

  // keysByNote[i]: the key that plays note i + 1, 0 for none.
  void SetNoteKeys(std::span<const uint8_t> keysByNote);
  // One complete MIDI message.
  void Message(std::span<const uint8_t> bytes);
  // The key a note-on of `pitch` (0..127) gives now, or 0.
  uint8_t KeyForPitch(int pitch) const;

 private:
  static constexpr int kPitches = 128;
  void NoteOn(int pitch);
  void NoteOff(int pitch);

  Post post_;
  mutable std::mutex mutex_;
  std::array<uint8_t, kPitches> keyOfPitch_{};
  int sounding_ = -1;  // the pitch whose key was sent last and not yet released
};

}  // namespace fennick::host
