// The real MIDI input: RtMidi's ALSA sequencer and JACK inputs. What RtMidi and libasound print
// while a system is asked for its ports or a port is opened (before the terminal is taken, when
// standard error is still the user's terminal) goes nowhere: a system that is not there is an
// empty list, and a port that cannot be opened is said by the caller with RtMidi's reason.
#include <fcntl.h>
#include <unistd.h>

#include <RtMidi.h>

#include <algorithm>
#include <cstdio>

#include "host/midi/midi_backend.h"

namespace fennick::host {
namespace {

constexpr const char* kClientName = "Fennick";

// Standard error sent to /dev/null for the life of the object.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// After construction RtMidi reports through this instead of printing; nothing of it matters
// once the port is open (a port that goes away simply sends no more).
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

struct System {
  RtMidi::Api api;
  const char* name;
};
constexpr System kSystems[] = {{RtMidi::LINUX_ALSA, "alsa"}, {RtMidi::UNIX_JACK, "jack"}};

bool Compiled(RtMidi::Api api) {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// An input of `api`, or null when that system is not there.
std::unique_ptr<RtMidiIn> MakeInput(RtMidi::Api api, std::string* why = nullptr) {
  try {
    auto in = std::make_unique<RtMidiIn>(api, kClientName);
    in->setErrorCallback(&IgnoreError);
    return in;
  } catch (const RtMidiError& e) {
    if (why) *why = e.getMessage();
    return nullptr;
  }
}

class RtConnection : public MidiConnection {
 public:
  RtConnection(std::unique_ptr<RtMidiIn> in, MidiMessageHandler handler)
      : handler_(std::move(handler)), in_(std::move(in)) {}
  ~RtConnection() override {
    // Closing joins the library's input thread: no callback runs after this. (Cancelling the
    // callback first would race with that thread reading it.)
    try {
      in_->closePort();
    } catch (const RtMidiError&) {
    }
  }
  RtConnection(const RtConnection&) = delete;
  RtConnection& operator=(const RtConnection&) = delete;

  bool Start(unsigned index, std::string& error) {
    try {
      in_->ignoreTypes(true, true, true);  // no system exclusive, clock or active sensing
      in_->setCallback(&OnMessage, this);
      in_->openPort(index, "keyboard in");
      return true;
    } catch (const RtMidiError& e) {
      error = e.getMessage();
      return false;
    }
  }

 private:
  static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
    if (!message || message->empty()) return;
    static_cast<RtConnection*>(self)->handler_(std::span<const uint8_t>(message->data(), message->size()));
  }

  MidiMessageHandler handler_;
  std::unique_ptr<RtMidiIn> in_;  // after the handler: gone, with its thread, before it
};

class RtMidiBackend : public MidiBackend {
 public:
  std::vector<MidiPort> Ports() override {
    QuietStderr quiet;
    std::vector<MidiPort> ports;
    for (const System& system : kSystems) {
      if (!Compiled(system.api)) continue;
      auto in = MakeInput(system.api);
      if (!in) continue;
      try {
        const unsigned count = in->getPortCount();
        for (unsigned i = 0; i < count; ++i) ports.push_back({system.name, i, in->getPortName(i)});
      } catch (const RtMidiError&) {
      }
    }
    return ports;
  }

  std::unique_ptr<MidiConnection> Open(const MidiPort& port, MidiMessageHandler handler,
                                       std::string& error) override {
    QuietStderr quiet;
    const System* system = nullptr;
    for (const System& s : kSystems) {
      if (port.system == s.name) system = &s;
    }
    if (!system) {
      error = "no MIDI system \"" + port.system + "\"";
      return nullptr;
    }
    std::string why;
    auto in = MakeInput(system->api, &why);
    if (!in) {
      error = why;
      return nullptr;
    }
    // The numbers may have moved since the list was made: the port is found by its name.
    unsigned index = port.index;
    try {
      const unsigned count = in->getPortCount();
      if (index >= count || in->getPortName(index) != port.name) {
        index = count;
        for (unsigned i = 0; i < count; ++i) {
          if (in->getPortName(i) == port.name) index = i;
        }
      }
      if (index >= count) {
        error = "the port has gone";
        return nullptr;
      }
    } catch (const RtMidiError& e) {
      error = e.getMessage();
      return nullptr;
    }
    auto connection = std::make_unique<RtConnection>(std::move(in), std::move(handler));
    if (!connection->Start(index, error)) return nullptr;
    return connection;
  }
};

}  // namespace

std::unique_ptr<MidiBackend> MakeRtMidiBackend() { return std::make_unique<RtMidiBackend>(); }

}  // namespace fennick::host
