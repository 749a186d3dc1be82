// Everything the examples folder holds, made in memory: the instrument files, the template and
// the songs, each as its path below examples/ and its bytes. The same inputs give the same
// bytes every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"

namespace fennick::examples {

struct ExampleSong {
  std::string file;  // below examples/, e.g. "songs/night_drive.fnk"
  std::string about;
  song::Song song;
};

struct ExampleFile {
  std::string path;  // below examples/
  std::vector<uint8_t> bytes;
};

// The three pieces.
std::vector<ExampleSong> ExampleSongs();
// Every instrument slot filled from the sound set, one empty pattern.
song::Song TemplateSong();
// instruments/NAME.ins and NAME.sbi for every sound, template.fnk, songs/*.fnk and a README
// that lists them.
std::vector<ExampleFile> ExampleFiles();

}  // namespace fennick::examples
