// The tracker in the terminal: the audio output, the terminal host, the machine on it and the
// program, wired together for one run.
#include "commands/tracker_command.h"

#include <cstdio>
#include <string>

#include "host/terminal/terminal_host.h"
#include "platform/machine.h"
#include "shell/tracker.h"

namespace fennick::commands {

int RunTracker(const TrackerOptions& options) {
  host::AudioOutput output(options.audio);
  host::TerminalHost terminal(output, options.audio.logPath);
  std::string error;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "fennick: %s\n", error.c_str());
    return 1;
  }
  output.Start();
  platform::Machine machine(terminal);
  auto tracker = std::make_unique<Tracker>(machine);
  const int code = shell::RunFennick(*tracker, options.start);
  output.Stop();
  terminal.Close(machine.Video(), machine.Con().HardwareCursor());
  // A run a signal ended in order tells its caller so, as a shell would.
  if (const int signal = terminal.EndingSignal()) return 128 + signal;
  return code;
}

}  // namespace fennick::commands
