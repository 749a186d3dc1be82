// A MIDI keyboard played into the tracker: the port chosen on the command line, its messages
// turned into keys (MidiKeys) for the host's key input. Nothing of the program links this: the
// command that runs the tracker wires it between the host's key input and the note keys the
// program tells its host.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/midi/midi_backend.h"
#include "host/midi/midi_keys.h"

namespace fennick::host {

// One line per port, "N  SYSTEM  NAME", N being what --midi N chooses; or the one line
// "no MIDI input ports".
std::vector<std::string> MidiPortLines(const std::vector<MidiPort>& ports);
// The port `wanted` names: its number in the list, its name, or a part of its name (any case).
std::optional<size_t> SelectMidiPort(const std::vector<MidiPort>& ports, const std::string& wanted);

class MidiKeyboard {
 public:
  // Opens the port `wanted` names, its keys going to `post`. Null with the reason when there is
  // no such port (the ports there are listed in it, one per line, names made printable) or it
  // cannot be opened.
  static std::unique_ptr<MidiKeyboard> Open(MidiBackend& backend, const std::string& wanted,
                                            MidiKeys::Post post, std::string& error);

  // What the program tells its host of its note keys; any thread.
  void SetNoteKeys(std::span<const uint8_t> keysByNote) { keys_.SetNoteKeys(keysByNote); }
  const MidiPort& Port() const { return port_; }

 private:
  MidiKeyboard(MidiPort port, MidiKeys::Post post) : port_(std::move(port)), keys_(std::move(post)) {}

  MidiPort port_;
  MidiKeys keys_;
  std::unique_ptr<MidiConnection> connection_;  // last: closed before the keys go
};

}  // namespace fennick::host
