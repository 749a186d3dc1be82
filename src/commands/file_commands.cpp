// The import and compress commands.
#include "commands/file_commands.h"

#include <cstdio>
#include <memory>

#include "host/headless/headless_host.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "replay/note_spectrum.h"
#include "shell/module_commands.h"
#include "shell/module_load.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "song/compressed_file.h"
#include "song/mod_import.h"
#include "song/module_file.h"
#include "text/printable.h"

namespace fennick::commands {

namespace {

// A tracker started as the user would find it, without the title screen.
struct Session {
  host::HeadlessHost host;
  platform::Machine machine{host};
  std::unique_ptr<Tracker> tracker = std::make_unique<Tracker>(machine);
  Session() {
    host.SetRecordOplWrites(false);
    shell::StartUp(*tracker, shell::StartOptions{false, std::nullopt});
  }
};

int Fail(const char* command, const std::string& message) {
  text::PrintLine(stderr, std::string("fennick ") + command + ": " + message);
  return 1;
}

void Warn(const char* command, const std::string& path, const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) text::PrintLine(stderr, std::string("fennick ") + command + ": " + path + ": " + w);
}

bool Write(Tracker& t, const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  if (int code = t.Files().WriteFileSafely(path, bytes); code != platform::dos_error::kNone) {
    error = path + ": cannot write: " + platform::DosErrorText(code);
    return false;
  }
  return true;
}

}  // namespace

int RunImport(const ImportOptions& options) {
  constexpr const char* kCommand = "import";
  try {
    Session s;
    Tracker& t = *s.tracker;
    shell::LoadFailure failure;
    std::string error;
    std::vector<std::string> warnings;
    if (options.instrumentsFrom) {
      // Only the instruments, their names and the frame rate are taken from that song.
      Session from;
      if (!shell::LoadModuleFile(*from.tracker, *options.instrumentsFrom, failure, &warnings)) {
        return Fail(kCommand, failure.Line());
      }
      Warn(kCommand, *options.instrumentsFrom, warnings);
      t.song.Instruments = from.tracker->song.Instruments;
      t.song.InstrumentNames = from.tracker->song.InstrumentNames;
      t.song.FrameRate = from.tracker->song.FrameRate;
    }
    if (!shell::ImportModFile(t, options.modPath, failure, &warnings)) return Fail(kCommand, failure.Line());
    Warn(kCommand, options.modPath, warnings);
    const std::vector<uint8_t> image = song::WriteModule(t.song);
    if (!Write(t, options.outPath, image, error)) return Fail(kCommand, error);
    return 0;
  } catch (const platform::FatalError& e) {
    return Fail(kCommand, "Runtime error " + std::to_string(e.code) + " at " + e.location);
  }
}

int RunCompress(const CompressOptions& options) {
  constexpr const char* kCommand = "compress";
  try {
    Session s;
    Tracker& t = *s.tracker;
    shell::LoadFailure failure;
    std::string error;
    std::vector<std::string> warnings;
    if (!shell::LoadModuleFile(t, options.songPath, failure, &warnings)) return Fail(kCommand, failure.Line());
    Warn(kCommand, options.songPath, warnings);
    for (int channel : options.mute) {
      if (t.replay.ChannelEnabled[static_cast<size_t>(channel)] == 1) replay::ToggleVoice(t, channel);
    }
    const song::CompressedWriteResult packed = song::WriteCompressed(t.song, shell::SwitchedOnChannels(t.replay));
    if (!packed.Ok()) return Fail(kCommand, options.songPath + ": " + packed.reason);
    if (!Write(t, options.outPath, packed.bytes, error)) return Fail(kCommand, error);
    return 0;
  } catch (const platform::FatalError& e) {
    return Fail(kCommand, "Runtime error " + std::to_string(e.code) + " at " + e.location);
  }
}

}  // namespace fennick::commands
