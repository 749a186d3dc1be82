// The shipped sounds. A few rules of thumb behind the numbers:
// - The first operator's level sets the brightness: at level 0 its full swing moves the second
//   operator's phase by about four cycles, and every 8 steps (6 dB) halve that, so levels near
//   20 are brassy, near 30 warm and near 40 almost pure.
// - A first operator that decays faster than the second makes the sound darken as it fades,
//   as struck and plucked strings do.
// - Multiples 1:2 give odd harmonics only (hollow, reed-like), 1:1 every harmonic; feedback 5-6
//   on the first operator turns its sine into something near a sawtooth, 7 into noise.
// - Decay rates per step: 7 falls about 180 dB a second, 6 about 90, 5 about 45, 4 about 23,
//   3 about 11 at the middle octave; attack 15 is instant, 7 about 36 ms, 5 about 140 ms.
#include "sound_set.h"

#include <stdexcept>

namespace fennick::examples {

// Turns readable two-operator voices into the packed bytes of an instrument slot, and holds the
// table of voices the example songs play. PackVoice and NameOf each depend on nothing but the
// voice they are given. SoundSet builds the table on first use and hands out the same vector from
// then on, and SlotOf searches it by name. A voice's position in the table is its instrument
// number less one; SongBuilder fills its slots in that same order, which is what makes the numbers
// from SlotOf point at the right sounds.
song::Instrument PackVoice(const Voice& v) {
  // Four switches in the high bits and the frequency multiple in the low four. The organ's first
  // operator in "Drawbar Organ" has hold, vibrato and multiple 1, so 0x20 + 0x40 + 1 = 0x61. The
  // mask keeps a multiple above 15 from spilling into the rate scaling bit: 16 would become 0,
  // which the chip plays as half the note's frequency.
  auto characteristic = [](const Operator& o) {
    return static_cast<uint8_t>((o.tremolo ? 0x80 : 0) | (o.vibrato ? 0x40 : 0) | (o.hold ? 0x20 : 0) |
                                (o.rateScaling ? 0x10 : 0) | (o.multiple & 0x0F));
  };
  // Attack goes in the high four bits and decay in the low four, a larger value being faster.
  // Attack 15 with decay 5 packs to 0xF5; decay 0 means the level does not fall at all, as in the
  // held organ and lead voices.
  auto attackDecay = [](const Operator& o) { return static_cast<uint8_t>((o.attack & 0x0F) << 4 | (o.decay & 0x0F)); };
  // Sustain counts downwards: 0 is full level and each step is 3 dB quieter, so sustain 15 with
  // release 7, packed as 0xF7, lets the decay run on until the sound is practically gone. Without
  // hold, the release rate also takes over as soon as the sustain level is reached, even while the
  // key is still down.
  auto sustainRelease = [](const Operator& o) {
    return static_cast<uint8_t>((o.sustain & 0x0F) << 4 | (o.release & 0x0F));
  };
  // The key scaling choice fills the top two bits and the level the other six. The level is an
  // attenuation in steps of 0.75 dB, so 0 is loudest and 63 quietest, and raising a number in the
  // table makes that operator weaker. The enumerator's value is shifted in as it is, so the values
  // of KeyScale must be the chip's own codes and cannot be reordered freely.
  auto scaleLevel = [](const Operator& o) {
    return static_cast<uint8_t>(static_cast<uint8_t>(o.keyScale) << 6 | (o.level & 0x3F));
  };
  song::Instrument i;
  using B = song::Instrument;
  // One byte shared by both operators: three bits of feedback above the connection bit. "Drawbar
  // Organ" with feedback 3 and additive gives 3 * 2 + 1 = 7, "Tom" with feedback 5 and no additive
  // gives 10. Feedback acts on the first operator only, which is why the noise voices put their
  // noise there.
  i[B::FeedbackConnection] = static_cast<uint8_t>((v.feedback & 7) << 1 | (v.additive ? 1 : 0));
  // From here on the same five settings are packed for each operator, addressed by the names of
  // the instrument layout. Swapping a Mod and a Car index would still compile, but would exchange
  // the operator that shapes the tone with the one that is heard.
  i[B::ModCharacteristic] = characteristic(v.mod);
  i[B::CarCharacteristic] = characteristic(v.car);
  i[B::ModAttackDecay] = attackDecay(v.mod);
  i[B::CarAttackDecay] = attackDecay(v.car);
  i[B::ModSustainRelease] = sustainRelease(v.mod);
  i[B::CarSustainRelease] = sustainRelease(v.car);
  // Two bits choose among the chip's four waveforms: 0 is the sine, 1 the half sine, 2 the
  // rectified sine and 3 the quarter-sine pulses.
  i[B::ModWaveSelect] = static_cast<uint8_t>(v.mod.wave & 3);
  i[B::CarWaveSelect] = static_cast<uint8_t>(v.car.wave & 3);
  i[B::ModScaleLevel] = scaleLevel(v.mod);
  i[B::CarScaleLevel] = scaleLevel(v.car);
  return i;
}

// Copies the characters over a field of blanks, so a short name stays padded: "Tom" becomes three
// letters and 13 blanks.
song::InstrumentName NameOf(const Voice& v) {
  song::InstrumentName n;  // 16 blanks
  // At 15 characters the last of the 16 places still keeps its blank. A longer name is refused,
  // not cut, and the check comes before the copy so that nothing is written past the field.
  if (v.name.size() > 15) throw std::logic_error("instrument name longer than 15 characters");
  for (size_t i = 0; i < v.name.size(); ++i) n.characters[i] = static_cast<uint8_t>(v.name[i]);
  return n;
}

namespace {

using K = KeyScale;

// Entries are in instrument number order: "Acoustic Piano" is 1, "Synth Bass" 12 and "Rim Shot"
// 31. Inserting or moving an entry renumbers all those after it, and songs that store the old
// numbers would then play other sounds, so a new voice belongs at the end. Names serve as lookup
// keys for SlotOf, so renaming one also means changing the pieces that ask for it. Fields left out
// of an entry take the defaults of Voice and Operator, and those written must follow the
// declaration order.
std::vector<Voice> MakeSet() {
  // Read an envelope with the rates given at the top. The piano's second operator has decay 5 and
  // sustain 3: it drops 9 dB at about 45 dB a second, which takes 0.2 s, then rings on at release
  // rate 3, about 11 dB a second. In "Synth Bass" the first operator starts at level 14 and is
  // held at sustain 4, which is 12 dB or 16 level steps lower, so its brightness settles near
  // level 30. With additive set, the first operator is heard directly and its level is a volume,
  // not a brightness.
  return {
      // Keys.
      {.name = "Acoustic Piano", .file = "acoustic_piano",
       .about = "bright hammer that darkens as it fades; a quick first drop, then a long ring",
       .mod = {.multiple = 1, .level = 20, .keyScale = K::Slope3dB, .attack = 15, .decay = 5, .sustain = 4, .release = 3},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 5, .sustain = 3, .release = 3},
       .feedback = 3},
      {.name = "Electric Piano", .file = "electric_piano",
       .about = "a soft sine body with a metallic tine at the attack",
       .mod = {.multiple = 14, .level = 26, .keyScale = K::Slope1_5dB, .attack = 15, .decay = 8, .sustain = 15, .release = 7},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 3, .sustain = 15, .release = 6}},
      {.name = "Harpsichord", .file = "harpsichord",
       .about = "nasal and bright (the 1:3 pair leaves out every third harmonic), quickly damped",
       .mod = {.multiple = 3, .level = 26, .keyScale = K::Slope3dB, .attack = 15, .decay = 4, .sustain = 15, .release = 8},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 4, .sustain = 15, .release = 9},
       .feedback = 2},
      {.name = "Clavinet", .file = "clavinet",
       .about = "a half-sine carrier with a saw-like modulator: buzzy, short",
       .mod = {.multiple = 1, .level = 26, .attack = 15, .decay = 6, .sustain = 15, .release = 10},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 5, .sustain = 15, .release = 10, .wave = 1},
       .feedback = 5},
      {.name = "Drawbar Organ", .file = "drawbar_organ",
       .about = "two drawbars side by side (the note and its octave), instant on and off",
       .mod = {.multiple = 1, .level = 4, .attack = 15, .decay = 0, .sustain = 0, .release = 9, .hold = true, .vibrato = true},
       .car = {.multiple = 2, .level = 8, .attack = 15, .decay = 0, .sustain = 0, .release = 9, .hold = true, .vibrato = true},
       .feedback = 3, .additive = true},
      {.name = "Pipe Organ", .file = "pipe_organ",
       .about = "the note and its octave with a slow speech and a long release",
       .mod = {.multiple = 2, .level = 6, .attack = 9, .decay = 0, .sustain = 0, .release = 5, .hold = true},
       .car = {.multiple = 1, .level = 2, .attack = 8, .decay = 0, .sustain = 0, .release = 5, .hold = true},
       .feedback = 1, .additive = true},
      // Strings and brass.
      {.name = "Strings", .file = "strings",
       .about = "a saw-like section with a slow bow and vibrato",
       .mod = {.multiple = 1, .level = 24, .keyScale = K::Slope3dB, .attack = 5, .decay = 2, .sustain = 2, .release = 5, .hold = true},
       .car = {.multiple = 1, .level = 4, .attack = 6, .decay = 1, .sustain = 1, .release = 6, .hold = true, .vibrato = true},
       .feedback = 5},
      {.name = "Pizzicato", .file = "pizzicato",
       .about = "plucked strings, gone in half a second",
       .mod = {.multiple = 1, .level = 26, .keyScale = K::Slope3dB, .attack = 15, .decay = 7, .sustain = 15, .release = 7},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 6, .sustain = 15, .release = 7},
       .feedback = 4},
      {.name = "Brass Section", .file = "brass_section",
       .about = "bright brass that speaks in about 40 ms",
       .mod = {.multiple = 1, .level = 18, .keyScale = K::Slope3dB, .attack = 6, .decay = 3, .sustain = 2, .release = 6, .hold = true},
       .car = {.multiple = 1, .level = 2, .attack = 7, .decay = 1, .sustain = 1, .release = 7, .hold = true},
       .feedback = 4},
      {.name = "Trumpet", .file = "trumpet",
       .about = "a solo horn an octave above the note, with vibrato",
       .mod = {.multiple = 2, .level = 22, .keyScale = K::Slope3dB, .attack = 7, .decay = 4, .sustain = 3, .release = 7, .hold = true},
       .car = {.multiple = 2, .level = 2, .attack = 8, .decay = 1, .sustain = 1, .release = 7, .hold = true, .vibrato = true},
       .feedback = 3},
      // Basses.
      {.name = "Finger Bass", .file = "finger_bass",
       .about = "an octave below the note: a thumbed attack and a slow decay",
       .mod = {.multiple = 0, .level = 32, .attack = 15, .decay = 4, .sustain = 15, .release = 8},
       .car = {.multiple = 0, .level = 0, .attack = 15, .decay = 3, .sustain = 15, .release = 8},
       .feedback = 2},
      {.name = "Synth Bass", .file = "synth_bass",
       .about = "an octave below the note: a bright saw that settles into a held tone",
       .mod = {.multiple = 0, .level = 14, .attack = 15, .decay = 5, .sustain = 4, .release = 8, .hold = true},
       .car = {.multiple = 0, .level = 0, .attack = 15, .decay = 0, .sustain = 0, .release = 8, .hold = true},
       .feedback = 5},
      // Leads and pads.
      {.name = "Square Lead", .file = "square_lead",
       .about = "odd harmonics only, an octave above the note, with vibrato",
       .mod = {.multiple = 4, .level = 26, .keyScale = K::Slope3dB, .attack = 14, .decay = 0, .sustain = 0, .release = 7, .hold = true},
       .car = {.multiple = 2, .level = 3, .attack = 14, .decay = 0, .sustain = 0, .release = 7, .hold = true, .vibrato = true}},
      {.name = "Saw Lead", .file = "saw_lead",
       .about = "every harmonic, an octave above the note, with vibrato",
       .mod = {.multiple = 2, .level = 32, .keyScale = K::Slope3dB, .attack = 14, .decay = 0, .sustain = 0, .release = 7, .hold = true},
       .car = {.multiple = 2, .level = 2, .attack = 14, .decay = 0, .sustain = 0, .release = 7, .hold = true, .vibrato = true},
       .feedback = 6},
      {.name = "Warm Pad", .file = "warm_pad",
       .about = "a soft swell of a third of a second with slow shimmer",
       .mod = {.multiple = 1, .level = 30, .keyScale = K::Slope3dB, .attack = 3, .decay = 0, .sustain = 0, .release = 5, .hold = true, .tremolo = true},
       .car = {.multiple = 1, .level = 6, .attack = 4, .decay = 0, .sustain = 0, .release = 5, .hold = true, .vibrato = true},
       .feedback = 3},
      // Tuned percussion.
      {.name = "Tubular Bell", .file = "tubular_bell",
       .about = "a sparse 2:7 spectrum ringing for seconds",
       .mod = {.multiple = 7, .level = 28, .attack = 15, .decay = 3, .sustain = 15, .release = 4},
       .car = {.multiple = 2, .level = 0, .attack = 15, .decay = 2, .sustain = 15, .release = 4}},
      {.name = "Music Box", .file = "music_box",
       .about = "two octaves above the note, a small metallic ping",
       .mod = {.multiple = 12, .level = 34, .attack = 15, .decay = 5, .sustain = 15, .release = 5},
       .car = {.multiple = 4, .level = 0, .attack = 15, .decay = 4, .sustain = 15, .release = 5}},
      {.name = "Vibraphone", .file = "vibraphone",
       .about = "an octave above the note, its fourth partial at the strike, with tremolo",
       .mod = {.multiple = 8, .level = 14, .attack = 15, .decay = 6, .sustain = 15, .release = 5},
       .car = {.multiple = 2, .level = 0, .attack = 15, .decay = 3, .sustain = 15, .release = 5, .tremolo = true},
       .additive = true},
      {.name = "Marimba", .file = "marimba",
       .about = "a wooden knock (the fourth partial) over a short sine",
       .mod = {.multiple = 4, .level = 6, .attack = 15, .decay = 8, .sustain = 15, .release = 7},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 5, .sustain = 15, .release = 7},
       .additive = true},
      // Winds.
      {.name = "Flute", .file = "flute",
       .about = "two octaves above the note, a gentle attack and vibrato",
       .mod = {.multiple = 4, .level = 44, .attack = 6, .decay = 0, .sustain = 0, .release = 7, .hold = true},
       .car = {.multiple = 4, .level = 2, .attack = 7, .decay = 1, .sustain = 1, .release = 7, .hold = true, .vibrato = true},
       .feedback = 7},
      {.name = "Clarinet", .file = "clarinet",
       .about = "odd harmonics, an octave above the note",
       .mod = {.multiple = 4, .level = 30, .keyScale = K::Slope3dB, .attack = 8, .decay = 0, .sustain = 0, .release = 7, .hold = true},
       .car = {.multiple = 2, .level = 3, .attack = 8, .decay = 0, .sustain = 0, .release = 7, .hold = true}},
      // Plucked strings.
      {.name = "Plucked Guitar", .file = "plucked_guitar",
       .about = "a bright pluck that turns to a pure tone",
       .mod = {.multiple = 1, .level = 20, .keyScale = K::Slope1_5dB, .attack = 15, .decay = 6, .sustain = 15, .release = 7},
       .car = {.multiple = 1, .level = 0, .attack = 15, .decay = 4, .sustain = 15, .release = 7},
       .feedback = 4},
      {.name = "Harp", .file = "harp",
       .about = "an octave above the note, soft and long",
       .mod = {.multiple = 2, .level = 34, .attack = 15, .decay = 5, .sustain = 15, .release = 5},
       .car = {.multiple = 2, .level = 0, .attack = 15, .decay = 3, .sustain = 15, .release = 5}},
      // Drums for a melodic channel: feedback gives the noise, fast envelopes the hit.
      {.name = "Bass Drum", .file = "bass_drum",
       .about = "an octave below the note, a sine thump with a click; C-2 is the usual pitch",
       .mod = {.multiple = 0, .level = 6, .attack = 15, .decay = 10, .sustain = 15, .release = 10},
       .car = {.multiple = 0, .level = 0, .attack = 15, .decay = 6, .sustain = 15, .release = 8},
       .feedback = 5},
      {.name = "Snare Drum", .file = "snare_drum",
       .about = "a noise burst from a feedback operator over a body at the note",
       .mod = {.multiple = 15, .level = 0, .attack = 15, .decay = 7, .sustain = 15, .release = 8},
       .car = {.multiple = 1, .level = 4, .attack = 15, .decay = 8, .sustain = 15, .release = 8},
       .feedback = 7, .additive = true},
      {.name = "Closed Hi-Hat", .file = "closed_hihat",
       .about = "feedback noise on a high multiple, 50 ms long",
       .mod = {.multiple = 15, .level = 0, .attack = 15, .decay = 8, .sustain = 15, .release = 8},
       .car = {.multiple = 15, .level = 0, .attack = 15, .decay = 8, .sustain = 15, .release = 8, .wave = 3},
       .feedback = 7},
      {.name = "Open Hi-Hat", .file = "open_hihat",
       .about = "the same noise with a half-second decay",
       .mod = {.multiple = 15, .level = 0, .attack = 15, .decay = 6, .sustain = 15, .release = 7},
       .car = {.multiple = 15, .level = 0, .attack = 15, .decay = 6, .sustain = 15, .release = 7},
       .feedback = 7},
      {.name = "Tom", .file = "tom",
       .about = "a rectified sine an octave down heard at the note, with a feedback thump",
       .mod = {.multiple = 0, .level = 16, .attack = 15, .decay = 9, .sustain = 15, .release = 9},
       .car = {.multiple = 0, .level = 0, .attack = 15, .decay = 6, .sustain = 15, .release = 8, .wave = 2},
       .feedback = 5},
      {.name = "Ride Cymbal", .file = "ride_cymbal",
       .about = "a ping five times the note with a noisy wash at the strike",
       .mod = {.multiple = 14, .level = 18, .attack = 15, .decay = 5, .sustain = 15, .release = 5},
       .car = {.multiple = 5, .level = 0, .attack = 15, .decay = 4, .sustain = 15, .release = 5},
       .feedback = 7},
      {.name = "Crash Cymbal", .file = "crash_cymbal",
       .about = "broad feedback noise ringing for two seconds",
       .mod = {.multiple = 15, .level = 0, .attack = 15, .decay = 4, .sustain = 15, .release = 5},
       .car = {.multiple = 12, .level = 0, .attack = 15, .decay = 4, .sustain = 15, .release = 5, .wave = 3},
       .feedback = 7},
      {.name = "Rim Shot", .file = "rim_shot",
       .about = "a short woody click two octaves above the note",
       .mod = {.multiple = 3, .level = 10, .attack = 15, .decay = 10, .sustain = 15, .release = 10},
       .car = {.multiple = 4, .level = 0, .attack = 15, .decay = 9, .sustain = 15, .release = 10},
       .feedback = 7},
  };
}

}  // namespace

// The table is built on the first call and kept until the program ends, so references to it and
// its voices stay valid. Construction of a local static is thread-safe in C++, and the const
// result stops callers from changing sounds for one another.
const std::vector<Voice>& SoundSet() {
  static const std::vector<Voice> set = MakeSet();
  return set;
}

// Gives the number a pattern cell uses, one more than the table index, since instruments in cells
// count from 1. "Acoustic Piano" at index 0 returns 1. The search is linear and stops at the first
// match, so a repeated name would hide the later entry.
int SlotOf(std::string_view name) {
  const auto& set = SoundSet();
  for (size_t i = 0; i < set.size(); ++i) {
    // The whole name must match, including case, blanks and hyphens: "Closed Hi-Hat" is found,
    // "closed hi-hat" is not.
    if (set[i].name == name) return static_cast<int>(i) + 1;
  }
  // A misspelt name throws here; returning 0 instead would let the piece go on with a number that
  // belongs to no voice.
  throw std::logic_error("no instrument named " + std::string(name));
}

}  // namespace fennick::examples
