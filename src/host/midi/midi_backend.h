// The MIDI system as the keyboard input sees it: the input ports there are, and one port opened
// to hand over each complete message on the library's own thread. The real backend is RtMidi's
// (ALSA sequencer, then JACK); tests put a fake one in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fennick::host {

struct MidiPort {
  std::string system;  // "alsa", "jack"
  unsigned index = 0;  // the port's number within its system
  std::string name;
  friend bool operator==(const MidiPort&, const MidiPort&) = default;
};

// Called with each complete message (status byte first), on the library's thread.
using MidiMessageHandler = std::function<void(std::span<const uint8_t>)>;

// An open input port; destroying it closes the port, and no message is handed over after that.
class MidiConnection {
 public:
  virtual ~MidiConnection() = default;
};

class MidiBackend {
 public:
  virtual ~MidiBackend() = default;
  // The input ports of every MIDI system that answers; none without a MIDI system.
  virtual std::vector<MidiPort> Ports() = 0;
  // Opens `port`. Null with a reason when it cannot be opened.
  virtual std::unique_ptr<MidiConnection> Open(const MidiPort& port, MidiMessageHandler handler,
                                               std::string& error) = 0;
};

std::unique_ptr<MidiBackend> MakeRtMidiBackend();

}  // namespace fennick::host
