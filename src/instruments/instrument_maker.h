// The instrument maker: a modal screen over the main screen on which the song's instrument
// CurrentInstrument and its name are edited one parameter at a time, heard on the cursor's
// channel after every change, stepped with + and -, copied and pasted, and saved to and loaded
// from instrument files. Esc stores the edited instrument and name into the song.
//
// Keys (upper-case letters select an operator 1 value, Ctrl letters the same value of operator
// 2, and both start its typed entry; lower-case letters are note keys):
//   A D S R W V L F I J U C   operator 1 Attack Decay Sustain Release WaveForm Volume
//                             LevelScaling FreqMultiplier AmpVibrato Vibrato SustSound Scaling
//   ^A ^D ^S ^R ^W ^V ^L ^F ^I(Tab) ^K ^U ^C   the same for operator 2
//   M B        FreqModulation, ModFeedback        N   name entry
//   Enter      the action of the cursor's position (entry, name, load, save, quit)
//   Ctrl+Enter release the previewed note          + -  next, previous instrument (stored first)
//   note keys  (a..z, 0..9 , . / ; [ ] =) play the note on the cursor's channel
//   F2 F4      copy the edited instrument / paste it (nothing before the first F2)
//   Alt-S Alt-L  save / load an instrument file   arrows  move the cursor
//   Esc        store and leave; any other character blanks the note name
#pragma once

namespace fennick::instruments {

struct InstrumentsContext;

// Runs the maker until Esc (or Enter on the quit position), then stores the instrument and name
// into the song and silences all voices. The caller redraws its own screen.
void InstrumentMaker(InstrumentsContext& t);

// The pieces the key commands are made of, for the file commands and tests.
// Silences the cursor's channel, packs the values into EditBuffer, loads it there as instrument
// CurrentInstrument and blanks the prompt line.
void SendInstrument(InstrumentsContext& t);
// EditBuffer from the song's instrument CurrentInstrument, its values unpacked and all shown,
// then sent.
void FetchInstrument(InstrumentsContext& t);

}  // namespace fennick::instruments
