// The tracker in the terminal: the audio output, the terminal host, the machine on it and the
// program, wired together for one run.
#include "commands/tracker_command.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>

#include "commands/data_directory.h"
#include "commands/recovery_files.h"
#include "host/midi/midi_keyboard.h"
#include "host/terminal/terminal_host.h"
#include "platform/machine.h"
#include "shell/tracker.h"

namespace fennick::commands {

namespace {

std::string LocalTime(std::time_t when) {
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The MIDI keyboard's notes become keys of the terminal, from the keys the program says play
// its notes. Null, with the reason said, when the port is not there.
std::unique_ptr<host::MidiKeyboard> OpenMidiKeyboard(const std::string& port, host::TerminalHost& terminal) {
  auto backend = host::MakeRtMidiBackend();
  std::string error;
  auto keyboard = host::MidiKeyboard::Open(
      *backend, port, [&terminal](platform::KeyEvent key) { terminal.PostKey(key); }, error);
  if (!keyboard) {
    std::fprintf(stderr, "fennick: --midi: %s\n", error.c_str());
    return nullptr;
  }
  terminal.SetNoteKeysListener([k = keyboard.get()](std::span<const uint8_t> keys) { k->SetNoteKeys(keys); });
  return keyboard;
}

}  // namespace

int RunTracker(const TrackerOptions& options) {
  shell::StartOptions start = options.start;
  const std::string directory = RecoveryFiles::DefaultDirectory();
  std::unique_ptr<RecoveryFiles> recovery;
  if (!directory.empty()) recovery = std::make_unique<RecoveryFiles>(directory);
  start.recovery = recovery.get();
  const std::vector<RecoveryFiles::Kept> kept = RecoveryFiles::List(directory);
  if (options.recover) {
    if (kept.empty()) {
      std::fprintf(stderr, "fennick: no unsaved work is kept%s%s\n", directory.empty() ? "" : " in ",
                   directory.c_str());
      return 1;
    }
    start.recoveryPath = kept.front().path;
    start.recoveredName = kept.front().songName;
  } else if (!kept.empty()) {
    start.keptWork = shell::KeptWork{kept.front().songName, LocalTime(kept.front().modified)};
  }

  // A named device that is not there, or an audio log that cannot be written, is refused before
  // anything starts, with what there is instead.
  const std::vector<std::string> refusal = host::AudioOutput::CheckOptions(options.audio);
  if (!refusal.empty()) {
    std::fprintf(stderr, "fennick: %s\n", refusal.front().c_str());
    for (size_t i = 1; i < refusal.size(); ++i) std::fprintf(stderr, "%s\n", refusal[i].c_str());
    return 1;
  }
  host::AudioOutput output(options.audio);
  host::TerminalHost terminal(output, options.audio.logPath);
  // Declared after the terminal, so that it is closed (and posts no key) before the terminal goes.
  std::unique_ptr<host::MidiKeyboard> midi;
  if (!options.midiPort.empty()) {
    midi = OpenMidiKeyboard(options.midiPort, terminal);
    if (!midi) return 1;
  }
  std::string error;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "fennick: %s\n", error.c_str());
    return 1;
  }
  output.Start();
  start.outputLine = output.Describe(76);
  start.examplesDirectory = DataDirectory();
  platform::Machine machine(terminal);
  auto tracker = std::make_unique<Tracker>(machine);
  const int code = shell::RunFennick(*tracker, start);
  midi.reset();
  output.Stop();
  terminal.Close(machine.Video(), machine.Con().HardwareCursor());
  const shell::RecoveryFailure& last = tracker->shell.FinalRecovery;
  if (last.Failed()) {
    std::fprintf(stderr, "fennick: unsaved work could not be kept in %s: %s\n", last.path.c_str(), last.reason.c_str());
  } else if (!last.path.empty()) {
    std::fprintf(stderr, "fennick: unsaved work is kept in %s; fennick --recover opens it\n", last.path.c_str());
  }
  // A run a signal ended in order tells its caller so, as a shell would.
  if (const int signal = terminal.EndingSignal()) return 128 + signal;
  return code;
}

}  // namespace fennick::commands
