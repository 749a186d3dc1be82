// The tracker in the terminal: the audio output, the terminal host, the machine on it and the
// program, wired together for one run.
#include "commands/tracker_command.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>

#include "commands/data_directory.h"
#include "commands/device_lines.h"
#include "commands/recovery_files.h"
#include "host/keys/key_parser.h"
#include "host/midi/midi_keyboard.h"
#include "host/terminal/terminal_host.h"
#include "platform/machine.h"
#include "shell/tracker.h"
#include "text/printable.h"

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
  auto keyboard = commands::OpenMidiKeyboard(stderr, *backend, port,
                                             [&terminal](platform::KeyEvent key) { terminal.PostKey(key); });
  if (!keyboard) return nullptr;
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
      text::PrintLine(stderr, "fennick: no unsaved work is kept" + (directory.empty() ? "" : " in " + directory));
      return 1;
    }
    start.recoveryPath = kept.front().path;
    start.recoveredName = kept.front().songName;
  } else if (!kept.empty()) {
    start.keptWork = shell::KeptWork{kept.front().songName, LocalTime(kept.front().modified)};
  }

  // A named device that is not there, or an audio log that cannot be written, is refused before
  // anything starts, with what there is instead.
  if (!CheckAudioOptions(stderr, options.audio)) return 1;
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
    text::PrintLine(stderr, "fennick: " + error);
    return 1;
  }
  output.Start();
  start.outputLine = output.Describe(76);
  start.examplesDirectory = DataDirectory();
  for (const auto& second : host::SecondKeys()) start.secondKeys.push_back({std::string(second.keys), second.first});
  platform::Machine machine(terminal);
  auto tracker = std::make_unique<Tracker>(machine);
  const int code = shell::RunFennick(*tracker, start);
  midi.reset();
  output.Stop();
  terminal.Close(machine.Video(), machine.Con().HardwareCursor());
  const shell::RecoveryFailure& last = tracker->shell.FinalRecovery;
  // The kept file is named after the song's file, which may be named anything.
  if (last.Failed()) {
    text::PrintLine(stderr, "fennick: unsaved work could not be kept in " + last.path + ": " + last.reason);
  } else if (!last.path.empty()) {
    text::PrintLine(stderr, "fennick: unsaved work is kept in " + last.path + "; fennick --recover opens it");
  }
  // A run a signal ended in order tells its caller so, as a shell would. SIGQUIT asks for its
  // own ending (a core dump where the system keeps them): with the work kept and the terminal
  // given back, it is raised again with its default action.
  if (const int signal = terminal.EndingSignal()) {
    if (signal == SIGQUIT) {
      std::fflush(nullptr);
      std::signal(SIGQUIT, SIG_DFL);
      std::raise(SIGQUIT);
    }
    return 128 + signal;
  }
  return code;
}

}  // namespace fennick::commands
