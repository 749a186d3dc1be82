// "Blue Hour": a swung tune in F. A row is an eighth note and a bar eight rows; the swing comes
// from the row lengths, which the bass channel sets on every row, ten frames on the beat and
// six after it (94 beats a minute). Intro, the theme on vibraphone, again on trumpet with
// scoops and falls, a bridge, the theme on both, and an ending that slows down and fades.
//
// Channels: 1 walking bass (and the row lengths), 2-4 electric piano chords, 5 vibraphone,
// 6 trumpet, 7 strings, 8 hi-hat and rim shot, 9 ride.
#include <array>
#include <string>

#include "pieces.h"
#include "song_builder.h"
#include "sound_set.h"

namespace fennick::examples {

namespace {

enum Channel { kBass, kPiano1, kPiano2, kPiano3, kVibes, kTrumpet, kStrings, kKit, kRide };

struct Bar {
  const char* walk;                 // four quarter notes
  std::array<const char*, 3> chord; // a rootless voicing, low to high
  const char* strings;              // one held chord tone
};

// The theme's changes: Gm7 C7 Fmaj7 Dm7 Gm7 C7 Fmaj7 C7.
constexpr std::array<Bar, 8> kTheme{{
    {"G-2:2 A-2:2 A#2:2 B-2:2", {"F-2", "A#2", "D-3"}, "D-3"},
    {"C-3:2 A#2:2 G-2:2 E-2:2", {"E-2", "A#2", "D-3"}, "E-3"},
    {"F-2:2 A-2:2 C-3:2 A-2:2", {"E-2", "A-2", "C-3"}, "C-3"},
    {"D-2:2 F-2:2 A-2:2 G#2:2", {"F-2", "A-2", "C-3"}, "A-2"},
    {"G-2:2 A#2:2 A-2:2 B-2:2", {"F-2", "A#2", "D-3"}, "A#2"},
    {"C-3:2 G-2:2 E-2:2 C-2:2", {"E-2", "A#2", "D-3"}, "G-2"},
    {"F-2:2 E-2:2 D-2:2 C-2:2", {"E-2", "A-2", "C-3"}, "A-2"},
    {"C-2:2 D-2:2 E-2:2 F#2:2", {"E-2", "A#2", "D-3"}, "A#2"},
}};
// The bridge: Am7 D7 Gm7 C7 Fmaj7 Dm7 Gm7-C7 Fmaj7.
constexpr std::array<Bar, 8> kBridge{{
    {"A-2:2 G-2:2 E-2:2 C#2:2", {"G-2", "C-3", "E-3"}, "E-3"},
    {"D-2:2 F#2:2 A-2:2 F#2:2", {"F#2", "C-3", "E-3"}, "F#3"},
    {"G-2:2 A-2:2 A#2:2 B-2:2", {"F-2", "A#2", "D-3"}, "D-3"},
    {"C-3:2 A#2:2 G-2:2 E-2:2", {"E-2", "A#2", "D-3"}, "E-3"},
    {"F-2:2 A-2:2 C-3:2 A-2:2", {"E-2", "A-2", "C-3"}, "E-3"},
    {"D-2:2 E-2:2 F-2:2 F#2:2", {"F-2", "A-2", "C-3"}, "F-3"},
    {"G-2:2 A#2:2 C-3:2 E-2:2", {"F-2", "A#2", "D-3"}, "D-3"},
    {"F-2:2 C-2:2 E-2:2 F#2:2", {"E-2", "A-2", "C-3"}, "C-3"},
}};

// The theme: a pickup, a turn and a long note, answered a bar later.
constexpr const char* kMelody =
    ".:2 D-3:2 F-3:3 D-3  E-3:4 D-3:2 C-3:2  A-2:6 C-3:2  D-3:2 C-3:2 A-2:2 F-2:2 "
    "A#2:3 A-2 G-2:2 A#2:2  D-3:4 E-3:2 G-3:2  F-3:6 E-3:2  =:8";
// The same on trumpet: scoops from a semitone below (a short portamento), a fall at the end.
constexpr const char* kTrumpetMelody =
    ".:2 C#3 D-3/340 F-3:3 D-3  E-3:4 D-3:2 C-3:2  G#2 A-2:5/340 C-3:2  D-3:2 C-3:2 A-2:2 F-2:2 "
    "A#2:3 A-2 G-2:2 A#2:2  C#3 D-3:3/340 E-3:2 G-3:2  F-3:4 .:2/204~ =:2  .:8";
constexpr const char* kBridgeMelody =
    "E-3:2 G-3:2 E-3:2 C-3:2  F#3:6 E-3:2  D-3:2 F-3:2 D-3:2 A#2:2  E-3:6 .:2 "
    "C-3:2 E-3:2 G-3:2 A-3:2  F-3:6 D-3:2  A#2:2 D-3:2 E-3:2 G-3:2  F-3:8";
// A third below the theme for the last time through, on trumpet.
constexpr const char* kHarmony =
    ".:2 A#2:2 D-3:3 A#2  C-3:4 A#2:2 A-2:2  F-2:6 A-2:2  A-2:2 A-2:2 F-2:2 D-2:2 "
    "G-2:3 F-2 E-2:2 G-2:2  A#2:4 C-3:2 E-3:2  C-3:6 C-3:2  =:8";

class BlueHourWriter {
 public:
  song::Song Compose() {
    const int intro = Intro();
    const int vibes = Chorus(kTheme, I("Vibraphone"), kMelody, nullptr, false);
    const int trumpet = Chorus(kTheme, I("Trumpet"), kTrumpetMelody, nullptr, true);
    const int bridge = Chorus(kBridge, I("Vibraphone"), kBridgeMelody, nullptr, true);
    const int both = Chorus(kTheme, I("Vibraphone"), kMelody, kHarmony, true);
    const int ending = Ending();
    b_.Order({intro, vibes, trumpet, bridge, both, ending});
    return b_.Take();
  }

 private:
  int I(std::string_view name) const { return SlotOf(name); }

  // Long on the beat, short after it, on every row of the pattern from `from` to `to`.
  void Swing(int p, int from, int to, int onBeat = 0x0A, int offBeat = 0x06) {
    for (int row = from; row < to; ++row) b_.Effect(p, row, kBass, 0xF, static_cast<uint8_t>(row % 2 == 0 ? onBeat : offBeat));
  }

  // Comping: a stab on one and a push on the and of two, then a bar with the chord on two.
  void Comp(int p, int bar, const Bar& c) {
    const int row = bar * 8;
    const char* rhythm = bar % 2 == 0 ? "X:2 = X:3 = ." : ".:2 X:4 = .";
    for (int voice = 0; voice < 3; ++voice) {
      std::string line(rhythm);
      for (size_t at = line.find('X'); at != std::string::npos; at = line.find('X')) {
        line.replace(at, 1, c.chord[static_cast<size_t>(voice)]);
      }
      b_.Line(p, kPiano1 + voice, row, I("Electric Piano"), line, 8);
    }
  }

  void Drums(int p, int bars, bool fill) {
    for (int bar = 0; bar < bars; ++bar) {
      const int row = bar * 8;
      b_.Line(p, kRide, row, I("Ride Cymbal"), "C-3:2/C2C C-3/C34 C-3/C24 C-3:2/C2C C-3/C34 C-3/C24", 8);
      b_.Line(p, kKit, row, I("Closed Hi-Hat"), ".:2 C-3:4/C24");
      b_.Line(p, kKit, row + 6, I("Rim Shot"), "G-2:2");  // hat on two, cross-stick on four
    }
    if (fill) b_.Line(p, kKit, bars * 8 - 4, I("Snare Drum"), "D-2/C18 D-2/C20 D-2/C28 D-2/C30");
  }

  int Intro() {
    const int p = b_.AddPattern();
    // Four bars of the last half of the theme's changes, the bass in two.
    for (int bar = 0; bar < 4; ++bar) {
      const Bar& c = kTheme[static_cast<size_t>(bar + 4)];
      std::string walk(c.walk);
      b_.Line(p, kBass, bar * 8, I("Finger Bass"), walk.substr(0, 3) + ":4 " + walk.substr(12, 3) + ":4");
      Comp(p, bar, c);
    }
    Drums(p, 4, false);
    Swing(p, 0, 32);
    b_.Effect(p, 31, kPiano1, 0xD, 0x00);
    return p;
  }

  int Chorus(const std::array<Bar, 8>& bars, int lead, const char* melody, const char* harmony, bool strings) {
    const int p = b_.AddPattern();
    for (int bar = 0; bar < 8; ++bar) {
      const Bar& c = bars[static_cast<size_t>(bar)];
      b_.Line(p, kBass, bar * 8, I("Finger Bass"), c.walk, 8);
      Comp(p, bar, c);
      if (strings) b_.Line(p, kStrings, bar * 8, I("Strings"), std::string(c.strings) + ":8");
    }
    b_.Line(p, lead == I("Trumpet") ? kTrumpet : kVibes, 0, lead, melody, 64);
    if (harmony) b_.Line(p, kTrumpet, 0, I("Trumpet"), harmony, 64);
    Drums(p, 8, true);
    Swing(p, 0, 64);
    return p;
  }

  // Gm7 C7 slowing down, then Fmaj7 held and faded.
  int Ending() {
    const int p = b_.AddPattern();
    for (int bar = 0; bar < 2; ++bar) {
      const Bar& c = kTheme[static_cast<size_t>(bar)];
      b_.Line(p, kBass, bar * 8, I("Finger Bass"), c.walk);
      Comp(p, bar, c);
      b_.Line(p, kStrings, bar * 8, I("Strings"), std::string(c.strings) + ":8");
    }
    Drums(p, 2, false);
    b_.Line(p, kVibes, 0, I("Vibraphone"), "D-3:2 F-3:2 A-3:4  G-3:2 E-3:2 C-3:4");
    Swing(p, 0, 8, 0x0B, 0x07);
    Swing(p, 8, 16, 0x0D, 0x08);
    // The last chord, with the bass on F: held, then fading over two bars.
    const std::array<const char*, 6> last{"F-2", "E-2", "A-2", "C-3", "F-3", "A-2"};
    const std::array<int, 6> channels{kBass, kPiano1, kPiano2, kPiano3, kVibes, kStrings};
    const std::array<std::string_view, 6> sounds{"Finger Bass", "Electric Piano", "Electric Piano",
                                                  "Electric Piano", "Vibraphone", "Strings"};
    for (size_t i = 0; i < last.size(); ++i) {
      b_.Line(p, channels[i], 16, I(sounds[i]), std::string(last[i]) + ":4 .:12/A01~");
    }
    b_.Line(p, kRide, 16, I("Crash Cymbal"), "C-3/C38");
    b_.Line(p, kTrumpet, 16, I("Trumpet"), "C-3:4 .:4/A02~ =");
    b_.Effect(p, 16, kKit, 0xF, 0x10);
    b_.Effect(p, 31, kKit, 0xD, 0x00);
    return p;
  }

  SongBuilder b_;
};

}  // namespace

song::Song BlueHour() { return BlueHourWriter().Compose(); }

}  // namespace fennick::examples
