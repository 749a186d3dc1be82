// Device lists and device refusals on the user's terminal.
#include "commands/device_lines.h"

#include "text/printable.h"

namespace fennick::commands {

// Gives the commands their plain terminal output: the device and port listings, and the refusals
// when an audio option or MIDI port cannot be used. The listings go to the caller's `out` without
// a prefix; the two checks write to `err` and hand back false or null, so the caller only has to
// stop.
void PrintLines(std::FILE* out, std::string_view prefix, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) text::PrintLine(out, (i == 0 ? std::string(prefix) : "") + lines[i]);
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
  if (keyboard) return keyboard;
  // The refusal lists the ports one per line (their names already made printable).
  std::vector<std::string> lines;
  // Splits at each line end: "a\nb" gives "a" (start 0, end 1), then "b" (start 2, no further
  // end). On the last piece `end` is npos, and substr cuts the huge count down to what remains.
  for (size_t start = 0;;) {
    const size_t end = error.find('\n', start);
    lines.push_back(error.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  PrintLines(err, "fennick: --midi: ", lines);
  return nullptr;
}

}  // namespace fennick::commands
