// The instrument maker's keys in words.
#include "instruments/maker_keys.h"

#include <string_view>

namespace fennick::instruments {

namespace {

namespace key = platform::key;
using platform::KeyEvent;

// A and X make the two kinds of key the maker tells apart: a character code, looked up in its
// ASCII table, and a scan code, looked up in its extended table.
KeyEvent A(uint8_t code) { return KeyEvent::Ascii(code); }
KeyEvent X(uint8_t scan) { return KeyEvent::Extended(scan); }

// Case counts: 'A' starts a value entry in the maker while 'a' is a note key, so these letters are
// given in upper case.
std::vector<KeyEvent> Letters(std::string_view letters) {
  std::vector<KeyEvent> codes;
  for (char c : letters) codes.push_back(A(static_cast<uint8_t>(c)));
  return codes;
}

// Ctrl with a letter gives the letter's place in the alphabet.
std::vector<KeyEvent> CtrlLetters(std::string_view letters) {
  std::vector<KeyEvent> codes;
  // Holds for upper-case letters only: 'K' gives 75 - 65 + 1 = 11, and 'I' gives 9, which is Tab.
  for (char c : letters) codes.push_back(A(static_cast<uint8_t>(c - 'A' + 1)));
  return codes;
}

// Each entry holds the keys as text, what they do, and the key events themselves. The events match
// what InstrumentMakerBoundKeys collects from the maker's tables, so a key bound or freed there
// needs the same change here. The note keys have an empty list, as that function leaves them out
// too.
platform::KeySection Build() {
  return {"Instrument maker", {
      {"A D S R W V L F I J U C", "type a value of the modulator column (headed Carrier): Attack, Decay, Sustain, "
                                  "Release, Wave Form, Volume, Level Scaling, Freq. Multiplier, Amp. Vibrato, "
                                  "Vibrato, Sust. Sound, Scaling", Letters("ADSRWVLFIJUC")},
      {"Ctrl + the same letter", "the same value of the carrier column (headed Connector), "
                           "Ctrl-K for Vibrato, Tab (Ctrl-I) for Amp. Vibrato", CtrlLetters("ADSRWVLFIKUC")},
      {"M, B", "Freq. Modulation (0/1), Mod. Feedback (0..7)", Letters("MB")},
      {"N", "type the name (16 characters; Esc keeps the old one)", Letters("N")},
      {"Enter", "type the value under the cursor, or the name, load, save, quit on those items", {A(key::kEnter)}},
      {"arrows", "move the cursor", {X(key::kUp), X(key::kDown), X(key::kLeft), X(key::kRight)}},
      {"note keys", "play the note on the pattern cursor's channel with the instrument as it now stands", {}},
      {"Ctrl-Enter", "release the note", {A(key::kCtrlEnter)}},
      {"+, -", "store this instrument and go to the next or previous one (1..31)", {A('+'), A('-')}},
      {"F2, F4", "copy the instrument's sound / paste it (not the name)", {X(key::kF2), X(key::kF4)}},
      {"Alt-S", "save the instrument to a file under a typed name", {X(key::kAltS)}},
      {"Alt-L", "load an instrument file, chosen in the file requester (F5 there plays the highlighted one)",
       {X(key::kAltL)}},
      {"Esc", "store the instrument and name into the song and go back to the main screen", {A(key::kEsc)}},
      {"Ctrl-P, Ctrl-T, Ctrl-G", "live play, as on the main screen; the song plays each change from its next note",
       {A(key::kCtrlP), A(key::kCtrlT), A(key::kCtrlG)}},
  }};
}

}  // namespace

const platform::KeySection& InstrumentMakerKeys() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const platform::KeySection section = Build();
  return section;
}

}  // namespace fennick::instruments
