// `fennick import IN.mod OUT.fnk` and `fennick compress SONG.fnk OUT`: what Ctrl-L and Ctrl-S
// do to a fresh song, done on the file formats alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fennick::commands {

struct ImportOptions {
  std::string modPath;
  std::string outPath;
  std::optional<std::string> instrumentsFrom;  // a song whose instruments, names and rate to keep
};

struct CompressOptions {
  std::string songPath;
  std::string outPath;
  std::vector<int> mute;  // channels 0..8 switched off
};

// Each returns the process exit code: 0, or 1 after one line on stderr (and no file written).
int RunImport(const ImportOptions& options);
int RunCompress(const CompressOptions& options);

}  // namespace fennick::commands
