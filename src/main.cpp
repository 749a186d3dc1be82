// The command line: the tracker in the terminal, or a render of a song to a sound file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/audio/tone_command.h"
#include "host/terminal/terminal_host.h"
#include "platform/machine.h"
#include "shell/program.h"
#include "host/headless/render_command.h"
#include "shell/tracker.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: fennick [SONG.fnk] [--audio default|none|DEVICE] [--buffer-ms N]\n"
               "               [--audio-log FILE] [--list-audio]\n"
               "       fennick render SONG.fnk OUT.wav|OUT.flac [--rate HZ] [--seconds S |\n"
               "               --frames N] [--mute 1,5] [--opl-script FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "render") {
    return fennick::shell::RunRenderCommand({args.begin() + 1, args.end()});
  }
  if (!args.empty() && args[0] == "tone") {
    return fennick::host::RunToneCommand({args.begin() + 1, args.end()});
  }

  fennick::host::AudioOptions audio;
  fennick::shell::StartOptions start;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "fennick: %s needs a value\n", name);
        std::exit(1);
      }
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s %s\n", fennick::shell::kProgramName, fennick::shell::kProgramVersion);
      return 0;
    } else if (a == "--list-audio") {
      for (const auto& line : fennick::host::AudioOutput::ListDevices()) std::printf("%s\n", line.c_str());
      return 0;
    } else if (a == "--audio") {
      std::string v = value("--audio");
      if (v == "none") {
        audio.mode = fennick::host::AudioOptions::Mode::None;
      } else if (v == "default") {
        audio.mode = fennick::host::AudioOptions::Mode::Default;
      } else {
        audio.mode = fennick::host::AudioOptions::Mode::Named;
        audio.device = v;
      }
    } else if (a == "--buffer-ms") {
      audio.bufferMs = std::atoi(value("--buffer-ms").c_str());
      if (audio.bufferMs < 1 || audio.bufferMs > 500) {
        std::fprintf(stderr, "fennick: --buffer-ms takes 1..500\n");
        return 1;
      }
    } else if (a == "--audio-log") {
      audio.logPath = value("--audio-log");
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "fennick: unknown option %s\n", a.c_str());
      PrintUsage(stderr);
      return 1;
    } else if (!start.songPath) {
      start.songPath = a;
    } else {
      PrintUsage(stderr);
      return 1;
    }
  }

  fennick::host::AudioOutput output(audio);
  fennick::host::TerminalHost terminal(output, audio.logPath);
  std::string error;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "fennick: %s\n", error.c_str());
    return 1;
  }
  output.Start();
  fennick::platform::Machine machine(terminal);
  fennick::Tracker tracker(machine);
  int code = fennick::shell::RunFennick(tracker, start);
  output.Stop();
  terminal.Close(machine.Video(), machine.Con().HardwareCursor());
  return code;
}
