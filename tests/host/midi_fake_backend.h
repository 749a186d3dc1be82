// A MIDI system for tests: ports as the test lists them, and the one opened port's messages
// sent by the test itself, on its own thread, as the library's thread would send them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/midi/midi_backend.h"

namespace fennick::testing {

class FakeMidi : public host::MidiBackend {
 public:
  std::vector<host::MidiPort> ports;
  std::string refusal;  // when set, Open fails with it
  std::optional<host::MidiPort> opened;

  std::vector<host::MidiPort> Ports() override { return ports; }
  std::unique_ptr<host::MidiConnection> Open(const host::MidiPort& port, host::MidiMessageHandler handler,
                                             std::string& error) override {
    if (!refusal.empty()) {
      error = refusal;
      return nullptr;
    }
    opened = port;
    handler_ = std::move(handler);
    return std::make_unique<Connection>(*this);
  }

  // One message, as the keyboard sends it; nothing once the connection is closed.
  void Send(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> message(bytes);
    if (handler_) handler_(message);
  }
  void NoteOn(int pitch, int channel = 0) { Send({static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(pitch), 100}); }
  void NoteOff(int pitch, int channel = 0) { Send({static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(pitch), 64}); }

 private:
  struct Connection : host::MidiConnection {
    explicit Connection(FakeMidi& m) : midi(m) {}
    ~Connection() override { midi.handler_ = nullptr; }
    FakeMidi& midi;
  };
  host::MidiMessageHandler handler_;
};

}  // namespace fennick::testing
