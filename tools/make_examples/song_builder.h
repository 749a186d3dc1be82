// Writing a song in code: patterns filled from short lines of text, one token a row, and an
// order list. Every song starts with the whole sound set in its instrument slots, so a piece
// can be continued with the same numbers as the template.
//
// A line is a run of tokens separated by blanks:
//   C-2  C#3  B-1   a note (with the line's instrument)
//   .               nothing
//   =               release the sounding note (effect 800)
//   :N              after a note or '.', the token lasts N rows (the rest empty)
//   /EPP            after that, an effect: effect digit and two parameter digits, hexadecimal,
//                   on the token's first row; '/EPP~' repeats it on every row of the token
// For example "A-1:4/037~ . E-2/310 =" is an A minor arpeggio for four rows, an empty row, a
// portamento towards E-2 and a release.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/song.h"

namespace fennick::examples {

// Note number 1..36 of a name such as "C-1", "F#2" or "B-3"; throws for anything else.
uint8_t NoteNumber(std::string_view name);
// The note `semitones` above (or below) `note`; throws outside C-1..B-3.
uint8_t Transpose(uint8_t note, int semitones);
// Name of a note number, "C-1".."B-3".
std::string_view NoteName(uint8_t note);
// `text` written `times` times, blank-separated.
std::string Repeat(std::string_view text, int times);

class SongBuilder {
 public:
  SongBuilder();

  int AddPattern();  // a cleared pattern at the next slot; returns its number
  song::Pattern& At(int pattern) { return song_.Patterns[pattern]; }

  // Writes `line` into one channel of a pattern from `row` on; returns the row after it.
  int Line(int pattern, int channel, int row, int instrument, std::string_view line);
  // The same, for a line that must be exactly `rows` rows long: a miscounted token would shift
  // everything after it against the other channels, so it is refused.
  void Line(int pattern, int channel, int row, int instrument, std::string_view line, int rows);
  // One cell, replacing what is there.
  void Cell(int pattern, int row, int channel, song::PatternCell cell);
  // An effect into a cell that keeps its note and instrument; the cell must not have one yet.
  void Effect(int pattern, int row, int channel, uint8_t effect, uint8_t parameter);

  void Order(const std::vector<int>& patterns);
  void FrameRate(uint16_t rate) { song_.FrameRate = rate; }

  song::Song Take() { return std::move(song_); }

 private:
  song::Song song_;
};

}  // namespace fennick::examples
