// "Harvest Waltz": a folk waltz in G. A row is an eighth note, a bar six rows, a phrase eight
// bars; every pattern ends its phrase with a break after row 47 (the intro after row 23), so
// the bars stay whole. Speed 8 (62 bars a minute), slowing down over the last bars.
//
// Channels: 1 pizzicato bass on one, 2 guitar on two and three (its chord an arpeggio),
// 3 harp, 4 flute, 5 clarinet, 6 strings, 7 piano, 8 marimba, 9 bell.
#include <array>
#include <string>

#include "pieces.h"
#include "song_builder.h"
#include "sound_set.h"

namespace fennick::examples {

namespace {

enum Channel { kBass, kGuitar, kHarp, kFlute, kClarinet, kStrings, kPiano, kMarimba, kBell };

constexpr int kBarRows = 6;

struct Bar {
  const char* bass;
  const char* strum;    // the guitar's note and arpeggio: the chord from its root
  const char* broken;   // six eighths of the chord, for harp or marimba
  const char* strings;  // a held chord tone
};

// G C G D G C D G.
constexpr std::array<Bar, 8> kVerse{{
    {"G-1", "G-2/047", "G-1 B-1 D-2 G-2 D-2 B-1", "B-2"},
    {"C-2", "C-2/047", "C-2 E-2 G-2 C-3 G-2 E-2", "C-3"},
    {"G-1", "G-2/047", "G-1 B-1 D-2 G-2 D-2 B-1", "B-2"},
    {"D-2", "D-2/047", "D-2 F#2 A-2 D-3 A-2 F#2", "A-2"},
    {"G-1", "G-2/047", "G-1 B-1 D-2 G-2 D-2 B-1", "G-2"},
    {"C-2", "C-2/047", "C-2 E-2 G-2 C-3 G-2 E-2", "G-2"},
    {"D-2", "D-2/047", "D-2 F#2 A-2 D-3 A-2 F#2", "F#2"},
    {"G-1", "G-2/047", "G-1 B-1 D-2 G-2 D-2 B-1", "G-2"},
}};
// Em C G D Em C A D.
constexpr std::array<Bar, 8> kMiddle{{
    {"E-1", "E-2/037", "E-3 G-3 B-3 G-3 B-3 G-3", "G-2"},
    {"C-2", "C-2/047", "C-3 E-3 G-3 E-3 G-3 E-3", "G-2"},
    {"G-1", "G-2/047", "D-3 G-3 B-3 G-3 B-3 G-3", "B-2"},
    {"D-2", "D-2/047", "D-3 F#3 A-3 F#3 A-3 F#3", "A-2"},
    {"E-1", "E-2/037", "E-3 G-3 B-3 G-3 B-3 G-3", "B-2"},
    {"C-2", "C-2/047", "C-3 E-3 G-3 E-3 G-3 E-3", "C-3"},
    {"A-1", "A-1/047", "C#3 E-3 A-3 E-3 A-3 E-3", "C#3"},
    {"D-2", "D-2/047", "D-3 F#3 A-3 F#3 A-3 F#3", "C-3"},
}};

// The tune, for the flute (heard two octaves above the note names): the fourth in bar six is
// a slide.
constexpr const char* kTune =
    "D-2:4 B-1:2  E-2:4 C-2:2  D-2:2 B-1:2 G-1:2  A-1:4 F#1:2 "
    "G-1:2 B-1:2 D-2:2  D-2 G-2:3/330 E-2:2  D-2:2 C-2:2 A-1:2  G-1:6";
// The same an octave lower in note names, for the piano (heard an octave below the flute).
constexpr const char* kTuneLow =
    "D-3:4 B-2:2  E-3:4 C-3:2  D-3:2 B-2:2 G-2:2  A-2:4 F#2:2 "
    "G-2:2 B-2:2 D-3:2  G-3:4 E-3:2  D-3:2 C-3:2 A-2:2  G-2:6";
// A third below the tune, on clarinet.
constexpr const char* kHarmony =
    "B-2:4 G-2:2  C-3:4 A-2:2  B-2:2 G-2:2 E-2:2  F#2:4 D-2:2 "
    "E-2:2 G-2:2 B-2:2  E-3:4 C-3:2  B-2:2 A-2:2 F#2:2  B-1:6";
// The middle tune, first on clarinet, then on flute an octave higher, ending on a fall.
constexpr const char* kMiddleTune =
    "E-2:2 G-2:2 B-2:2  C-3:4 B-2:2  B-2:2 A-2:2 G-2:2  F#2:4 D-2:2 "
    "E-2:2 G-2:2 B-2:2  E-3:4 C-3:2  C#3:2 B-2:2 A-2:2  A-2:4 .:2/202~";

class HarvestWaltzWriter {
 public:
  song::Song Compose() {
    const int intro = Intro();
    const int tune = Verse(false);
    const int harmony = Verse(true);
    const int middle = Middle(I("Clarinet"), kClarinet);
    const int middleHigh = Middle(I("Flute"), kFlute);
    const int last = LastVerse();
    const int coda = Coda();
    // Every phrase starts at the song's speed, so playing from any position keeps the tempo.
    for (int p : {tune, harmony, middle, middleHigh, last}) b_.Effect(p, 0, kBell, 0xF, 0x08);
    b_.Order({intro, tune, harmony, middle, middleHigh, last, coda});
    return b_.Take();
  }

 private:
  int I(std::string_view name) const { return SlotOf(name); }

  // Oom-pah-pah: the bass on one, the guitar's arpeggiated chord on two and three.
  void Accompany(int p, const std::array<Bar, 8>& bars, int count) {
    for (int bar = 0; bar < count; ++bar) {
      const Bar& c = bars[static_cast<size_t>(bar)];
      const int row = bar * kBarRows;
      b_.Line(p, kBass, row, I("Pizzicato"), std::string(c.bass) + ":6");
      const std::string strum = std::string(c.strum).insert(3, ":2");
      b_.Line(p, kGuitar, row, I("Plucked Guitar"), ".:2 " + strum + " " + strum, kBarRows);
    }
  }

  void Broken(int p, int channel, int instrument, const std::array<Bar, 8>& bars) {
    for (int bar = 0; bar < 8; ++bar) b_.Line(p, channel, bar * kBarRows, instrument, bars[static_cast<size_t>(bar)].broken, kBarRows);
  }

  void Strings(int p, const std::array<Bar, 8>& bars) {
    for (int bar = 0; bar < 8; ++bar) {
      b_.Line(p, kStrings, bar * kBarRows, I("Strings"), std::string(bars[static_cast<size_t>(bar)].strings) + ":6");
    }
  }

  void EndPhrase(int p, int lastRow) { b_.Effect(p, lastRow, kBell, 0xD, 0x00); }

  int Intro() {
    const int p = b_.AddPattern();
    b_.Effect(p, 0, kBell, 0xF, 0x08);
    Accompany(p, kVerse, 4);
    for (int bar = 0; bar < 4; ++bar) b_.Line(p, kHarp, bar * kBarRows, I("Harp"), kVerse[static_cast<size_t>(bar)].broken);
    EndPhrase(p, 4 * kBarRows - 1);
    return p;
  }

  int Verse(bool withHarmony) {
    const int p = b_.AddPattern();
    Accompany(p, kVerse, 8);
    b_.Line(p, kBell, 0, I("Tubular Bell"), "G-2");
    b_.Line(p, kFlute, 0, I("Flute"), kTune, 48);
    if (withHarmony) {
      b_.Line(p, kClarinet, 0, I("Clarinet"), kHarmony, 48);
      Broken(p, kHarp, I("Harp"), kVerse);
    }
    EndPhrase(p, 8 * kBarRows - 1);
    return p;
  }

  int Middle(int lead, int channel) {
    const int p = b_.AddPattern();
    Accompany(p, kMiddle, 8);
    Strings(p, kMiddle);
    Broken(p, kMarimba, I("Marimba"), kMiddle);
    b_.Line(p, channel, 0, lead, kMiddleTune, 48);
    EndPhrase(p, 8 * kBarRows - 1);
    return p;
  }

  int LastVerse() {
    const int p = b_.AddPattern();
    Accompany(p, kVerse, 8);
    Strings(p, kVerse);
    Broken(p, kHarp, I("Harp"), kVerse);
    b_.Line(p, kBell, 0, I("Tubular Bell"), "G-2");
    b_.Line(p, kFlute, 0, I("Flute"), kTune, 48);
    b_.Line(p, kPiano, 0, I("Acoustic Piano"), kTuneLow, 48);
    b_.Line(p, kClarinet, 0, I("Clarinet"), kHarmony, 48);
    EndPhrase(p, 8 * kBarRows - 1);
    return p;
  }

  // G C D G, slower every bar, then the last G held with the bell and faded.
  int Coda() {
    const int p = b_.AddPattern();
    const std::array<int, 4> bars{0, 1, 6, 7};
    for (int i = 0; i < 4; ++i) {
      const Bar& c = kVerse[static_cast<size_t>(bars[static_cast<size_t>(i)])];
      const int row = i * kBarRows;
      b_.Line(p, kBass, row, I("Pizzicato"), std::string(c.bass) + ":6");
      const std::string strum = std::string(c.strum).insert(3, ":2");
      b_.Line(p, kGuitar, row, I("Plucked Guitar"), ".:2 " + strum + " " + strum);
      b_.Line(p, kHarp, row, I("Harp"), c.broken);
      b_.Line(p, kStrings, row, I("Strings"), std::string(c.strings) + ":6");
    }
    b_.Line(p, kFlute, 0, I("Flute"), "D-2:4 B-1:2  E-2:4 G-2:2  F#2:4 A-1:2  G-1:6", 24);
    b_.Line(p, kClarinet, 0, I("Clarinet"), "B-2:4 G-2:2  C-3:4 E-3:2  A-2:4 C-3:2  B-2:6", 24);
    b_.Line(p, kBell, 0, I("Tubular Bell"), ".:6/F09 .:6/F0A .:6/F0C .:6/F0E");
    // The last chord, two bars long, fading.
    const std::array<int, 7> channels{kBass, kGuitar, kHarp, kFlute, kClarinet, kStrings, kPiano};
    const std::array<const char*, 7> notes{"G-1", "B-2", "D-2", "G-1", "D-3", "B-2", "G-2"};
    const std::array<std::string_view, 7> sounds{"Pizzicato", "Plucked Guitar", "Harp", "Flute",
                                                  "Clarinet", "Strings", "Acoustic Piano"};
    for (size_t i = 0; i < channels.size(); ++i) {
      b_.Line(p, channels[i], 24, I(sounds[i]), std::string(notes[i]) + ":3 .:9/A01~");
    }
    b_.Line(p, kBell, 24, I("Tubular Bell"), "G-2:6/F10 G-2:6");
    EndPhrase(p, 35);
    return p;
  }

  SongBuilder b_;
};

}  // namespace

song::Song HarvestWaltz() { return HarvestWaltzWriter().Compose(); }

}  // namespace fennick::examples
