// Device lists and device refusals on the user's terminal.
#include "commands/device_lines.h"

#include "text/printable.h"

namespace fennick::commands {

void PrintLines(std::FILE* out, std::string_view prefix, const std::vector<std::string>& lines) {
  bool first = true;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    for (;;) {
      const size_t end = rest.find('\n');
      text::PrintLine(out, (first ? std::string(prefix) : std::string()) + std::string(rest.substr(0, end)));
      first = false;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
}

void PrintAudioDevices(std::FILE* out, const std::string& logPath, std::shared_ptr<host::AudioBackend> backend) {
  PrintLines(out, "", host::AudioOutput::ListDevices(logPath, std::move(backend)));
}

void PrintMidiPorts(std::FILE* out, host::MidiBackend& backend) {
  PrintLines(out, "", host::MidiPortLines(backend.Ports()));
}

bool CheckAudioOptions(std::FILE* err, const host::AudioOptions& options, std::shared_ptr<host::AudioBackend> backend) {
  const std::vector<std::string> refusal = host::AudioOutput::CheckOptions(options, std::move(backend));
  if (refusal.empty()) return true;
  PrintLines(err, "fennick: ", refusal);
  return false;
}

std::unique_ptr<host::MidiKeyboard> OpenMidiKeyboard(std::FILE* err, host::MidiBackend& backend,
                                                     const std::string& port, host::MidiKeys::Post post) {
  std::string error;
  auto keyboard = host::MidiKeyboard::Open(backend, port, std::move(post), error);
  if (!keyboard) PrintLines(err, "fennick: --midi: ", {error});
  return keyboard;
}

}  // namespace fennick::commands
