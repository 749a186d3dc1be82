// Patterns from text lines, the order list, and the note names they use.
#include "song_builder.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "sound_set.h"

namespace fennick::examples {

namespace {

// Turns text lines into pattern cells and collects them, with the sound set and an order list, in
// one song. Line splits its text at blanks, reads notes through NoteNumber and effect digits
// through HexDigit, and writes through Cell and Effect, which check the bounds. Patterns must be
// added before lines or the order list refer to them. Malformed text ends in Fail, which throws
// with the offending text, so a typing error stops the build of the song.
[[noreturn]] void Fail(std::string_view what, std::string_view text) {
  throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) + "\"");
}

int HexDigit(char c, std::string_view token) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  Fail("not a hexadecimal digit", token);
}

}  // namespace

uint8_t NoteNumber(std::string_view name) {
  static constexpr std::string_view kLetters = "C-C#D-D#E-F-F#G-G#A-A#B-";
  // The size is tested first, so name[2] is never read from a shorter text.
  if (name.size() != 3 || name[2] < '1' || name[2] > '3') Fail("not a note", name);
  for (size_t s = 0; s < 12; ++s) {
    if (kLetters.substr(s * 2, 2) == name.substr(0, 2)) {
      // Numbers start at 1, since 0 in a cell means no note. "A-2" has s = 9 and gives 12 + 9 + 1
      // = 22.
      return static_cast<uint8_t>((name[2] - '1') * 12 + static_cast<int>(s) + 1);
    }
  }
  Fail("not a note", name);
}

uint8_t Transpose(uint8_t note, int semitones) {
  // Summed as int, so a result below 1 is caught before the cast could wrap it.
  const int n = note + semitones;
  if (n < 1 || n > song::kNoteCount) throw std::out_of_range("note out of range");
  return static_cast<uint8_t>(n);
}

std::string_view NoteName(uint8_t note) { return song::NoteNames.at(note); }

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    if (i > 0) out += ' ';
    out += text;
  }
  return out;
}

SongBuilder::SongBuilder() {
  const auto& set = SoundSet();
  for (size_t i = 0; i < set.size() && i < song::kInstrumentCount; ++i) {
    // Table index i goes to slot i, which cells address as instrument i + 1, the number SlotOf
    // returns.
    song_.Instruments[i] = PackVoice(set[i]);
    song_.InstrumentNames[i] = NameOf(set[i]);
  }
}

int SongBuilder::AddPattern() {
  auto& store = song_.Patterns;
  if (store.PatternCount >= song::kMaxPatterns) throw std::length_error("too many patterns");
  store.slots[store.PatternCount] = std::make_unique<song::Pattern>();
  return store.PatternCount++;
}

void SongBuilder::Cell(int pattern, int row, int channel, song::PatternCell cell) {
  if (row < 0 || row >= song::kRows || channel < 0 || channel >= song::kChannels) {
    throw std::out_of_range("cell outside the pattern");
  }
  At(pattern).At(row, channel) = cell;
}

void SongBuilder::Effect(int pattern, int row, int channel, uint8_t effect, uint8_t parameter) {
  if (row < 0 || row >= song::kRows || channel < 0 || channel >= song::kChannels) {
    throw std::out_of_range("cell outside the pattern");
  }
  song::PatternCell& c = At(pattern).At(row, channel);
  // Effect 0 counts as empty only with parameter 0, because 037 is an arpeggio and also has effect
  // digit 0.
  if (c.effect != 0 || c.Parameter() != 0) throw std::logic_error("two effects for one cell");
  c.effect = effect;
  c.paramHigh = static_cast<uint8_t>(parameter >> 4);
  c.paramLow = static_cast<uint8_t>(parameter & 0x0F);
}

int SongBuilder::Line(int pattern, int channel, int row, int instrument, std::string_view line) {
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view token = line.substr(at, end - at);
    at = end;

    song::PatternCell cell;
    size_t i = 0;
    if (token[0] == '.') {
      i = 1;
    } else if (token[0] == '=') {
      cell.effect = 8;
      i = 1;
    } else {
      cell.note = NoteNumber(token.substr(0, 3));
      cell.instrument = static_cast<uint8_t>(instrument);
      i = 3;
    }
    int rows = 1;
    if (i < token.size() && token[i] == ':') {
      size_t j = i + 1;
      // Reset to 0 so that a colon without digits, or ":0", fails the check below.
      rows = 0;
      while (j < token.size() && token[j] >= '0' && token[j] <= '9') rows = rows * 10 + (token[j++] - '0');
      if (rows < 1) Fail("bad length", token);
      i = j;
    }
    bool everyRow = false;
    bool hasEffect = false;
    if (i < token.size() && token[i] == '/') {
      if (token.size() < i + 4) Fail("bad effect", token);
      cell.effect = static_cast<uint8_t>(HexDigit(token[i + 1], token));
      cell.paramHigh = static_cast<uint8_t>(HexDigit(token[i + 2], token));
      cell.paramLow = static_cast<uint8_t>(HexDigit(token[i + 3], token));
      hasEffect = true;
      i += 4;
      if (i < token.size() && token[i] == '~') {
        everyRow = true;
        ++i;
      }
    }
    // Whatever is left unread is an error. "A-1:4/037~" moves i from 3 to 5 to 9 to 10, its full
    // length.
    if (i != token.size()) Fail("bad token", token);
    for (int r = 0; r < rows; ++r) {
      if (r == 0) {
        // An empty first cell is skipped, so '.' leaves what an earlier line wrote. The rows after
        // it are touched only by '~', through Effect, which keeps notes but refuses a second
        // effect.
        if (!cell.Empty()) Cell(pattern, row, channel, cell);
      } else if (everyRow && hasEffect) {
        Effect(pattern, row, channel, cell.effect, cell.Parameter());
      }
      ++row;
    }
  }
  return row;
}

void SongBuilder::Line(int pattern, int channel, int row, int instrument, std::string_view line, int rows) {
  // The length is known only after writing, so the cells are already in the pattern when this
  // throws.
  if (Line(pattern, channel, row, instrument, line) != row + rows) {
    Fail("line is not " + std::to_string(rows) + " rows long", line);
  }
}

void SongBuilder::Order(const std::vector<int>& patterns) {
  if (patterns.empty() || patterns.size() > 255) throw std::length_error("order list of 1..255 positions");
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (patterns[i] < 0 || patterns[i] >= song_.Patterns.PatternCount) throw std::out_of_range("no such pattern");
    song_.OrderList[i] = static_cast<uint8_t>(patterns[i]);
  }
  // The length has to fit one byte, hence the limit of 255 above.
  song_.SongLength = static_cast<uint8_t>(patterns.size());
}

}  // namespace fennick::examples
