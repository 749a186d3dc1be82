// The examples folder, assembled.
#include "example_files.h"

#include <memory>

#include "song/instrument_file.h"
#include "pieces.h"
#include "song/module_file.h"
#include "song_builder.h"
#include "sound_set.h"

namespace fennick::examples {

// The order here is the order of the songs in the README and of their entries in the file list.
// Each description stays without a final full stop, because Readme adds one.
std::vector<ExampleSong> ExampleSongs() {
  std::vector<ExampleSong> songs;
  songs.push_back({"songs/night_drive.fnk",
                   "synth pop in A minor, four to the floor: an arpeggio, a saw lead with portamento, a "
                   "music-box breakdown, a fade that slows down",
                   NightDrive()});
  songs.push_back({"songs/blue_hour.fnk",
                   "a swung tune in F: walking bass, electric piano, the theme on vibraphone and on "
                   "trumpet with scoops and falls; the swing is the row length, set on every row",
                   BlueHour()});
  songs.push_back({"songs/harvest_waltz.fnk",
                   "a folk waltz in G for flute, clarinet, guitar, harp and strings, in bars of six rows "
                   "kept whole by pattern breaks, ending in a ritardando",
                   HarvestWaltz()});
  return songs;
}

// The order list names pattern 0, so the pattern is added first; nothing is written into its rows.
song::Song TemplateSong() {
  SongBuilder b;
  b.AddPattern();
  b.Order({0});
  return b.Take();
}

namespace {

// Only the song list and the instrument table follow the data. The counts and sizes in the prose
// are fixed text, to be changed by hand when the set or a format changes. The name figures fit
// together: 31 names of 17 bytes are 527, 29 whole ones take 493, and 3 of the 496 bytes are left
// for name 30.
std::string Readme(const std::vector<ExampleSong>& songs) {
  std::string r =
      "# Examples\n\n"
      "Sounds and songs to start from, all made by `tools/make_examples` (the tests check that these\n"
      "files are exactly what it writes; after changing a sound or a song, write them again with\n"
      "`build/tools/make_examples/make-examples examples`).\n\n"
      "- `template.fnk`: every instrument slot filled from the set below and one empty pattern, the\n"
      "  place to start a new piece: `fennick examples/template.fnk`.\n"
      "- `songs/`: three short pieces; every one holds the same set in the same slots.\n"
      "- `instruments/`: each sound as `NAME.ins` (27 bytes, for the instrument maker's Alt-L) and as\n"
      "  `NAME.sbi`, the interchange form other FM programs read.\n\n"
      "A song file's header holds 496 of the 527 bytes of the 31 names (names 1 to 29 whole, two\n"
      "letters of name 30); names 30 and 31 follow the last pattern in a 38-byte names block, so the\n"
      "template and the songs keep all 31 names.\n\n"
      "## Songs\n\n";
  for (const ExampleSong& s : songs) r += "- `" + s.file + "`: " + s.about + ".\n";
  r += "\n## Instruments\n\n| Slot | Name | File | Sound |\n|---|---|---|---|\n";
  const auto& set = SoundSet();
  // Slots are shown counting from 1, so set[0] is slot 1. A vertical bar or line break in a name
  // or description would break the table row.
  for (size_t i = 0; i < set.size(); ++i) {
    r += "| " + std::to_string(i + 1) + " | " + std::string(set[i].name) + " | `" + std::string(set[i].file) + "` | " +
         std::string(set[i].about) + " |\n";
  }
  return r;
}

}  // namespace

std::vector<ExampleFile> ExampleFiles() {
  std::vector<ExampleFile> files;
  // Both forms of a sound are written from the same packed bytes and name, so they can't drift
  // apart. The voice's file name is the stem of both paths and has to be unique in the set.
  for (const Voice& v : SoundSet()) {
    const song::Instrument bytes = PackVoice(v);
    const song::InstrumentName name = NameOf(v);
    const auto ins = song::WriteInstrumentFile(bytes, name);
    const auto sbi = song::WriteSbiFile(bytes, name);
    files.push_back({"instruments/" + std::string(v.file) + ".ins", {ins.begin(), ins.end()}});
    files.push_back({"instruments/" + std::string(v.file) + ".sbi", {sbi.begin(), sbi.end()}});
  }
  files.push_back({"template.fnk", song::WriteModule(TemplateSong())});
  // Composed once and kept, since the README needs the same list after the modules are written.
  const std::vector<ExampleSong> songs = ExampleSongs();
  for (const ExampleSong& s : songs) files.push_back({s.file, song::WriteModule(s.song)});
  const std::string readme = Readme(songs);
  files.push_back({"README.md", {readme.begin(), readme.end()}});
  return files;
}

}  // namespace fennick::examples
