// The examples folder, assembled.
#include "example_files.h"

#include <memory>

#include "instrument_encoding.h"
#include "pieces.h"
#include "song/module_file.h"
#include "song_builder.h"
#include "sound_set.h"

namespace fennick::examples {

std::vector<ExampleSong> ExampleSongs() {
  std::vector<ExampleSong> songs;
  songs.push_back({"songs/night_drive.fnk", NightDrive()});
  songs.push_back({"songs/blue_hour.fnk", BlueHour()});
  songs.push_back({"songs/harvest_waltz.fnk", HarvestWaltz()});
  return songs;
}

song::Song TemplateSong() {
  SongBuilder b;
  b.AddPattern();
  b.Order({0});
  return b.Take();
}

std::vector<ExampleFile> ExampleFiles() {
  std::vector<ExampleFile> files;
  for (const Voice& v : SoundSet()) {
    const song::Instrument bytes = PackVoice(v);
    const song::InstrumentName name = NameOf(v);
    const auto ins = EncodeInstrumentFile(bytes, name);
    const auto sbi = EncodeSbiFile(bytes, name);
    files.push_back({"instruments/" + std::string(v.file) + ".ins", {ins.begin(), ins.end()}});
    files.push_back({"instruments/" + std::string(v.file) + ".sbi", {sbi.begin(), sbi.end()}});
  }
  files.push_back({"template.fnk", song::WriteModule(TemplateSong())});
  for (const ExampleSong& s : ExampleSongs()) files.push_back({s.file, song::WriteModule(s.song)});
  return files;
}

}  // namespace fennick::examples
