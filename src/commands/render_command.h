// `fennick render SONG OUT`: plays a song as Alt-P does from position 0, on the headless host in
// virtual time, and writes the sound to a file, or the register writes to a VGM file (and, if
// asked, the register writes as a chip script, and one sound file per channel).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/song_render.h"
#include "commands/sound_file.h"
#include "opl2/wav.h"

namespace fennick::commands {

struct RenderCommandLine {
  RenderOptions render;
  std::string outPath;
  SoundFormat format = SoundFormat::Wav;
  uint32_t rate = opl2::kWavSampleRate;
  std::optional<std::string> scriptPath;
  uint64_t wavLimitBytes = kWavLimitBytes;  // a WAV longer than this is written as RF64
  std::optional<double> fadeSeconds;        // the last this many seconds fade out
  double gainDb = 0;                        // sound files: the sound scaled, clipped samples counted
  // Sound files: also DIR/NAME-1.EXT ... NAME-9.EXT (NAME and EXT those of OUT), one for each
  // channel in which a note is played, each with the other channels unheard.
  std::optional<std::string> stemsDir;
  // The title in the file's tags; without it the song file's name without its extension.
  std::optional<std::string> title;
};

// The title an output carries: --title, else the song file's name without its extension.
std::string RenderTitle(const RenderCommandLine& cl);

// Returns the process exit code: 0, or 1 after one line on stderr naming the file and the
// reason (nothing is written then).
int RunRender(const RenderCommandLine& cl);

}  // namespace fennick::commands
