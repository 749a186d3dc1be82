// The import and compress commands: bytes in, bytes out, through song/ alone (no machine, no
// screen, no sound card).
#include "commands/file_commands.h"

#include <cstdio>
#include <span>

#include "platform/dos.h"
#include "song/compressed_file.h"
#include "song/mod_import.h"
#include "song/module_file.h"
#include "song/song.h"
#include "text/printable.h"

namespace fennick::commands {

namespace {

// Runs two conversions that share one path: read a whole file into memory, turn it into a
// song::Song, build the output bytes, and write them as the last step. A failure to read or
// convert therefore returns before the output path is touched. The helpers hand failures back as
// false with a text in `error`, which the Run functions pass to Fail for the message and exit
// code. Warnings are printed on the way and leave the exit code at 0.
int Fail(const char* command, const std::string& message) {
  text::PrintLine(stderr, std::string("fennick ") + command + ": " + message);
  return 1;
}

void Warn(const char* command, const std::string& path, const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) text::PrintLine(stderr, std::string("fennick ") + command + ": " + path + ": " + w);
}

bool Read(platform::Dos& dos, const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  if (int code = dos.ReadWholeFile(path, limit, bytes); code != platform::dos_error::kNone) {
    error = path + ": cannot read: " + platform::DosErrorText(code);
    return false;
  }
  return true;
}

bool Write(platform::Dos& dos, const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  if (int code = dos.WriteFileSafely(path, bytes); code != platform::dos_error::kNone) {
    error = path + ": cannot write: " + platform::DosErrorText(code);
    return false;
  }
  return true;
}

// A song file loaded into `song` as the tracker loads one, its mends said on stderr.
bool LoadSong(const char* command, platform::Dos& dos, const std::string& path, song::Song& song, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!Read(dos, path, song::kLargestModuleBytes, bytes, error)) return false;
  const auto loaded = song::LoadModule(bytes, song);
  if (!loaded.Ok()) {
    error = path + ": " + loaded.reason;
    return false;
  }
  Warn(command, path, loaded.contents.warnings);
  return true;
}

}  // namespace

int RunImport(const ImportOptions& options) {
  constexpr const char* kCommand = "import";
  platform::Dos dos;
  std::string error;
  song::Song song = song::EmptySong();
  if (options.instrumentsFrom) {
    // Only the instruments, their names and the frame rate are taken from that song.
    song::Song from = song::EmptySong();
    // Loaded into a song of its own, so that nothing but the three fields copied below reaches the
    // output.
    if (!LoadSong(kCommand, dos, *options.instrumentsFrom, from, error)) return Fail(kCommand, error);
    song.Instruments = from.Instruments;
    song.InstrumentNames = from.InstrumentNames;
    song.FrameRate = from.FrameRate;
  }
  std::vector<uint8_t> bytes;
  if (!Read(dos, options.modPath, song::kLargestModPrefix, bytes, error)) return Fail(kCommand, error);
  // The instruments must be in `song` by now, since the import works on the song it is given.
  const song::AmigaModImport imported = song::ImportAmigaMod(bytes, song);
  if (!imported.Ok()) return Fail(kCommand, options.modPath + ": " + imported.reason);
  // Said before the write, so the warnings appear even when the output cannot be written.
  Warn(kCommand, options.modPath, imported.contents.warnings);
  if (!Write(dos, options.outPath, song::WriteModule(song), error)) return Fail(kCommand, error);
  return 0;
}

int RunCompress(const CompressOptions& options) {
  constexpr const char* kCommand = "compress";
  platform::Dos dos;
  std::string error;
  song::Song song = song::EmptySong();
  if (!LoadSong(kCommand, dos, options.songPath, song, error)) return Fail(kCommand, error);
  song::ChannelSwitches on = song::kAllChannelsOn;
  for (int channel : options.mute) {
    // The range is tested before the cast, as -1 would otherwise become a huge index. Numbers
    // outside the range are passed over without a message, and a channel listed twice is simply
    // switched off twice.
    if (channel >= 0 && channel < song::kChannels) on[static_cast<size_t>(channel)] = false;
  }
  const song::CompressedWriteResult packed = song::WriteCompressed(song, on);
  // A song that cannot be packed is reported under the input's path, while a failed write names
  // the output's path.
  if (!packed.Ok()) return Fail(kCommand, options.songPath + ": " + packed.reason);
  if (!Write(dos, options.outPath, packed.contents.bytes, error)) return Fail(kCommand, error);
  return 0;
}

}  // namespace fennick::commands
