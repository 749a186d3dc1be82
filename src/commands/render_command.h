// `fennick render SONG OUT`: plays a song as Alt-P does from position 0, on the headless host in
// virtual time, and writes the sound to a file (and, if asked, the register writes as a chip
// script).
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
};

// Returns the process exit code: 0, or 1 after one line on stderr naming the file and the
// reason (nothing is written then).
int RunRender(const RenderCommandLine& cl);

}  // namespace fennick::commands
