// Choosing the port and opening it.
#include "host/midi/midi_keyboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "text/printable.h"

namespace fennick::host {
namespace {

std::string Lower(std::string text) {
  // The byte is taken as unsigned char because tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<std::string> MidiPortLines(const std::vector<MidiPort>& ports) {
  if (ports.empty()) return {"no MIDI input ports"};
  std::vector<std::string> lines;
  for (size_t i = 0; i < ports.size(); ++i) {
    char prefix[32];
    // The number is the place in the whole list, not the port's index within its system: after two
    // "alsa" ports, the first "jack" port is 2.
    std::snprintf(prefix, sizeof prefix, "%2zu  %-4s  ", i, ports[i].system.c_str());
    // The name is the system's data, and these lines are printed: no control may pass.
    lines.push_back(prefix + text::Printable(ports[i].name));
  }
  return lines;
}

std::optional<size_t> SelectMidiPort(const std::vector<MidiPort>& ports, const std::string& wanted) {
  // all_of is true for an empty string, so without this stoul would be given "" and throw.
  if (wanted.empty()) return std::nullopt;
  // Digits alone are only ever a place in the list: "7" with three ports chooses nothing, even if
  // a name contains 7.
  if (std::all_of(wanted.begin(), wanted.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // Four digits at most keep stoul from throwing on a number too large.
    if (wanted.size() > 4) return std::nullopt;
    const size_t n = std::stoul(wanted);
    if (n < ports.size()) return n;
    return std::nullopt;
  }
  // Whole names are tried over the full list first, so "Piano" finds that port even when "Piano 2"
  // is listed before it.
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].name == wanted) return i;
  }
  const std::string part = Lower(wanted);
  for (size_t i = 0; i < ports.size(); ++i) {
    if (Lower(ports[i].name).find(part) != std::string::npos) return i;
  }
  return std::nullopt;
}

std::unique_ptr<MidiKeyboard> MidiKeyboard::Open(MidiBackend& backend, const std::string& wanted,
                                                 MidiKeys::Post post, std::string& error) {
  const std::vector<MidiPort> ports = backend.Ports();
  const auto chosen = SelectMidiPort(ports, wanted);
  if (!chosen) {
    // One line per port: the names in it are made printable, so that its line ends are its own.
    error = "no MIDI input port \"" + text::Printable(wanted) + "\"";
    if (ports.empty()) {
      error += ": there are no MIDI input ports";
    } else {
      error += "; the ports are:";
      for (const std::string& line : MidiPortLines(ports)) error += "\n  " + line;
    }
    return nullptr;
  }
  std::unique_ptr<MidiKeyboard> keyboard(new MidiKeyboard(ports[*chosen], std::move(post)));
  // The handler keeps this reference; it stays good after the return because the keyboard is on
  // the heap and only its pointer moves.
  MidiKeys& keys = keyboard->keys_;
  keyboard->connection_ = backend.Open(
      keyboard->port_, [&keys](std::span<const uint8_t> bytes) { keys.Message(bytes); }, error);
  if (!keyboard->connection_) {
    error = text::Printable(keyboard->port_.name) + ": " + error;
    return nullptr;
  }
  return keyboard;
}

}  // namespace fennick::host
