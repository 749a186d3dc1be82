// "Night Drive": synth pop in A minor at 125 beats a minute (speed 6, a row a sixteenth, a
// pattern four bars). Verse Am F C G under a chip arpeggio, chorus F G Em Am with a saw lead,
// a music-box breakdown, and an outro that fades and slows down.
//
// Channels: 1 bass drum, 2 snare, 3 hi-hats, 4 bass, 5 arpeggio, 6 lead, 7-8 pad, 9 crash, toms
// and music box.
#include <array>
#include <string>

#include "pieces.h"
#include "song_builder.h"
#include "sound_set.h"

namespace fennick::examples {

namespace {

enum Channel { kKick, kSnare, kHats, kBass, kArp, kLead, kPadLow, kPadHigh, kColour };

struct Bar {
  const char* bass;    // root an octave down, then up
  const char* arp;     // arpeggio base note and effect
  const char* padLow;
  const char* padHigh;
};

constexpr std::array<Bar, 4> kVerse{{
    {"A-1", "A-1/037~", "C-3", "E-3"},
    {"F-1", "F-1/047~", "C-3", "F-3"},
    {"C-2", "C-2/047~", "C-3", "E-3"},
    {"G-1", "G-1/047~", "B-2", "D-3"},
}};
constexpr std::array<Bar, 4> kChorus{{
    {"F-1", "F-1/047~", "A-2", "C-3"},
    {"G-1", "G-1/047~", "B-2", "D-3"},
    {"E-1", "E-1/037~", "B-2", "E-3"},
    {"A-1", "A-1/037~", "A-2", "E-3"},
}};

class NightDriveWriter {
 public:
  song::Song Compose() {
    const int intro = Intro();
    const int verse = Verse();
    const int chorusA = Chorus(false);
    const int chorusB = Chorus(true);
    const int breakdown = Breakdown();
    const int outro = Outro();
    // Every pattern starts at the song's speed, so playing from any position keeps the tempo.
    for (int p : {intro, verse, chorusA, chorusB, breakdown, outro}) b_.Effect(p, 0, kLead, 0xF, 0x06);
    b_.Order({intro, verse, chorusA, chorusB, breakdown, chorusA, chorusB, outro});
    return b_.Take();
  }

 private:
  int I(std::string_view name) const { return SlotOf(name); }
  static std::string Hex(int value) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
  }

  std::string BassBar(const Bar& bar) const {
    const std::string low = std::string(bar.bass) + ":2";
    std::string high = low;
    high[2] = static_cast<char>(high[2] + 1);  // the octave above
    return Repeat(low, 2) + " " + high + " " + low + " " + Repeat(low, 2) + " " + high + " " + low;
  }

  void Chords(int p, const std::array<Bar, 4>& bars, bool arp, bool bass, bool pads) {
    for (int bar = 0; bar < 4; ++bar) {
      const Bar& c = bars[static_cast<size_t>(bar)];
      const int row = bar * 16;
      if (arp) b_.Line(p, kArp, row, I("Square Lead"), Repeat(std::string(c.arp).insert(3, ":3") + " =", 4), 16);
      if (bass) b_.Line(p, kBass, row, I("Synth Bass"), BassBar(c), 16);
      if (pads) {
        b_.Line(p, kPadLow, row, I("Warm Pad"), std::string(c.padLow) + ":16");
        b_.Line(p, kPadHigh, row, I("Warm Pad"), std::string(c.padHigh) + ":16");
      }
    }
  }

  // Four on the floor with a falling pitch on every kick, backbeat snare, sixteenth hats with
  // the off-beats softer and an open hat before each bar line.
  void Beat(int p, int fromBar, int toBar) {
    for (int bar = fromBar; bar < toBar; ++bar) {
      const int row = bar * 16;
      b_.Line(p, kKick, row, I("Bass Drum"), Repeat("C-2:4/218", 4));
      b_.Line(p, kSnare, row, I("Snare Drum"), ".:4 E-2:8 E-2:4");
      b_.Line(p, kHats, row, I("Closed Hi-Hat"), Repeat("C-3 C-3/C20", 7));
      b_.Line(p, kHats, row + 14, I("Open Hi-Hat"), "C-3:2");
    }
  }

  // A snare roll over the last four rows, louder on each.
  void Roll(int p, int row) {
    b_.Line(p, kSnare, row, I("Snare Drum"), "E-2/C18 E-2/C24 E-2/C30 E-2/C3F");
  }

  void TomFill(int p, int row) {
    b_.Line(p, kColour, row, I("Tom"), "A-2:2/208 F-2:2/208 D-2:2/208 A-1:2/208");
  }

  int Intro() {
    const int p = b_.AddPattern();
    Chords(p, kVerse, true, false, true);
    for (int bar = 2; bar < 4; ++bar) b_.Line(p, kHats, bar * 16, I("Closed Hi-Hat"), Repeat("C-3/C28 C-3/C18", 8));
    b_.Line(p, kKick, 48, I("Bass Drum"), Repeat("C-2:4/218", 3));
    b_.Line(p, kBass, 48, I("Synth Bass"), "G-1:12 G-1:4/110~");
    Roll(p, 60);
    return p;
  }

  int Verse() {
    const int p = b_.AddPattern();
    b_.Line(p, kColour, 0, I("Crash Cymbal"), "C-3");
    Chords(p, kVerse, true, true, true);
    Beat(p, 0, 4);
    Roll(p, 60);
    return p;
  }

  int Chorus(bool second) {
    const int p = b_.AddPattern();
    if (!second) b_.Line(p, kColour, 0, I("Crash Cymbal"), "C-3");
    Chords(p, kChorus, true, true, true);
    Beat(p, 0, 4);
    const char* melody = second
        ? "A-2:4 C-3:4 F-3:4 G-3:2 A-3:2  B-3:6 A-3:2 G-3:4 D-3:4 "
          "E-3:4 D-3:2 E-3:2 G-3:4 B-2:4  A-2:8 C-3:4/320 A-2:4/320~"
        : "A-2:4 C-3:4 F-3:6 E-3:2  D-3:4 B-2:4 G-2:4 B-2:2 D-3:2 "
          "E-3:6 D-3:2 E-3:4 G-3:4  A-3:12/320 E-3:4";
    b_.Line(p, kLead, 0, I("Saw Lead"), melody, 64);
    if (second) {
      TomFill(p, 56);
    }
    return p;
  }

  int Breakdown() {
    const int p = b_.AddPattern();
    Chords(p, kVerse, false, false, true);
    const std::array<const char*, 4> broken{"A-2:2 C-3:2 E-3:2 C-3:2", "F-2:2 A-2:2 C-3:2 A-2:2",
                                            "E-2:2 G-2:2 C-3:2 G-2:2", "D-2:2 G-2:2 B-2:2 G-2:2"};
    for (int bar = 0; bar < 4; ++bar) {
      const int row = bar * 16;
      b_.Line(p, kColour, row, I("Music Box"), Repeat(broken[static_cast<size_t>(bar)], 2));
      b_.Line(p, kBass, row, I("Synth Bass"), std::string(kVerse[static_cast<size_t>(bar)].bass) + ":16");
      b_.Line(p, kKick, row, I("Bass Drum"), "C-2/218");
    }
    b_.Line(p, kLead, 32, I("Saw Lead"), "E-3:8 D-3:4 C-3:4  B-2:8 D-3:8/318~", 32);
    // Eighths, then sixteenths, growing louder into the last chorus.
    for (int row = 48; row < 60; row += row < 56 ? 2 : 1) {
      b_.Line(p, kSnare, row, I("Snare Drum"), "E-2/C" + Hex(0x08 + 3 * (row - 48)));
    }
    Roll(p, 60);
    return p;
  }

  int Outro() {
    const int p = b_.AddPattern();
    b_.Line(p, kColour, 0, I("Crash Cymbal"), "C-3");
    b_.Line(p, kKick, 0, I("Bass Drum"), "C-2:16/218");
    b_.Line(p, kArp, 0, I("Square Lead"), "A-1:16/037~ .:16/A02~");
    b_.Line(p, kBass, 0, I("Synth Bass"), "A-1:16 .:16/A01~");
    b_.Line(p, kLead, 0, I("Saw Lead"), "A-3:8 .:8/A01~ .:16/208~");
    b_.Line(p, kPadLow, 0, I("Warm Pad"), "C-3:8 .:24/A01~");
    b_.Line(p, kPadHigh, 0, I("Warm Pad"), "E-3:8 .:24/A01~");
    // Slowing down over the last bar, then the end.
    b_.Line(p, kHats, 16, I("Closed Hi-Hat"), ".:4/F07 .:4/F08 .:4/F0A .:4/F0C");
    b_.Effect(p, 31, kSnare, 0xD, 0x00);
    return p;
  }

  SongBuilder b_;
};

}  // namespace

song::Song NightDrive() { return NightDriveWriter().Compose(); }

}  // namespace fennick::examples
