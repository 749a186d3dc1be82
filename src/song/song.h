// The song in memory: instruments and their names, the pattern store, the order list and the
// header values. The byte layouts of Instrument, InstrumentName, PatternCell and Pattern are also
// the module file's layouts, so they are plain byte records with their sizes asserted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace fennick::song {

constexpr int kInstrumentCount = 31;
constexpr int kRows = 64;
constexpr int kChannels = 9;
constexpr int kMaxPatterns = 256;
constexpr int kOrderLength = 256;
constexpr int kNoteCount = 36;

// One two-operator voice: eleven register values, in this byte order.
struct Instrument {
  enum Byte : int {
    FeedbackConnection = 0,
    ModCharacteristic = 1,
    CarCharacteristic = 2,
    ModAttackDecay = 3,
    CarAttackDecay = 4,
    ModSustainRelease = 5,
    CarSustainRelease = 6,
    ModWaveSelect = 7,
    CarWaveSelect = 8,
    ModScaleLevel = 9,
    CarScaleLevel = 10,
  };
  std::array<uint8_t, 11> bytes{};
  uint8_t& operator[](int i) { return bytes[static_cast<size_t>(i)]; }
  uint8_t operator[](int i) const { return bytes[static_cast<size_t>(i)]; }
  friend bool operator==(const Instrument&, const Instrument&) = default;
};
static_assert(sizeof(Instrument) == 11);

// Connection bit set, sustain level 15 on both operators, both total levels 63 (silent).
constexpr Instrument DefaultInstrument{{0x01, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x3F, 0x3F}};

// A length byte (0..16) and 16 CP437 characters; characters beyond the length are not part of
// the name but are kept, because the module file stores the raw record.
struct InstrumentName {
  uint8_t length = 16;
  std::array<uint8_t, 16> characters{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(characters.data()), length > 16 ? 16u : length};
  }
  friend bool operator==(const InstrumentName&, const InstrumentName&) = default;
};
static_assert(sizeof(InstrumentName) == 17);

struct PatternCell {
  uint8_t note = 0;        // 0 none, 1..36
  uint8_t instrument = 0;  // 0 none, 1..31
  uint8_t effect = 0;      // 0..15
  uint8_t paramHigh = 0;   // 0..15
  uint8_t paramLow = 0;    // 0..15
  bool Empty() const { return (note | instrument | effect | paramHigh | paramLow) == 0; }
  uint8_t Parameter() const { return static_cast<uint8_t>(paramHigh * 16 + paramLow); }
  friend bool operator==(const PatternCell&, const PatternCell&) = default;
};
static_assert(sizeof(PatternCell) == 5);

// 64 rows x 9 channels, row after row: the cell of row r, channel c is byte r*45 + c*5.
struct Pattern {
  std::array<PatternCell, kRows * kChannels> cells{};
  PatternCell& At(int row, int channel) { return cells[static_cast<size_t>(row * kChannels + channel)]; }
  const PatternCell& At(int row, int channel) const {
    return cells[static_cast<size_t>(row * kChannels + channel)];
  }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(cells.data()); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(cells.data()); }
  friend bool operator==(const Pattern&, const Pattern&) = default;
};
static_assert(sizeof(Pattern) == 2880);

// 256 slots; slots 0..PatternCount-1 hold patterns, the others are empty.
struct PatternStore {
  std::array<std::unique_ptr<Pattern>, kMaxPatterns> slots;
  uint16_t PatternCount = 0;
  Pattern& operator[](int slot) { return *slots[static_cast<size_t>(slot)]; }
  const Pattern& operator[](int slot) const { return *slots[static_cast<size_t>(slot)]; }
  bool Holds(int slot) const { return slot >= 0 && slot < PatternCount; }
  void ReleaseAll();
};

struct Song {
  std::array<Instrument, kInstrumentCount> Instruments{};          // number n at index n-1
  std::array<InstrumentName, kInstrumentCount> InstrumentNames{};  // name n at index n-1
  PatternStore Patterns;
  std::array<uint8_t, kOrderLength> OrderList{};
  uint8_t SongLength = 1;
  uint8_t RestartPosition = 0;
  uint16_t FrameRate = 50;

  Instrument& InstrumentNumber(int n) { return Instruments[static_cast<size_t>(n - 1)]; }
  const Instrument& InstrumentNumber(int n) const { return Instruments[static_cast<size_t>(n - 1)]; }
  InstrumentName& NameNumber(int n) { return InstrumentNames[static_cast<size_t>(n - 1)]; }
  const InstrumentName& NameNumber(int n) const { return InstrumentNames[static_cast<size_t>(n - 1)]; }
  uint16_t PatternCount() const { return Patterns.PatternCount; }
};

// The song a fresh start holds: every instrument DefaultInstrument, every name blank, one empty
// pattern, the order list all 0, SongLength 1, RestartPosition 0, FrameRate 50.
Song EmptySong();

// The frame rates the song plays at: the slowest whose timer divisor fits 16 bits, the fastest
// the frame-rate dialog offers. A file's rate outside them is taken as the nearest.
constexpr uint16_t kLowestFrameRate = 19;
constexpr uint16_t kHighestFrameRate = 100;
constexpr uint16_t UsableFrameRate(uint16_t rate) {
  return rate < kLowestFrameRate ? kLowestFrameRate : rate > kHighestFrameRate ? kHighestFrameRate : rate;
}

// A module file may hold cell values beyond their ranges. They are kept as they are (a save
// writes them back unchanged) and made safe where they are used: a note above 36 or an
// instrument above 31 counts as none when played, and the view shows what these give.
constexpr uint8_t SafeNote(const PatternCell& cell) { return cell.note <= kNoteCount ? cell.note : 0; }
constexpr uint8_t SafeInstrument(const PatternCell& cell) {
  return cell.instrument <= kInstrumentCount ? cell.instrument : 0;
}
constexpr bool CellInRange(const PatternCell& cell) {
  return cell.note <= kNoteCount && cell.instrument <= kInstrumentCount && cell.effect <= 15 &&
         cell.paramHigh <= 15 && cell.paramLow <= 15;
}

// Display tables.
extern const std::array<std::string_view, kNoteCount + 1> NoteNames;  // [0] = three blanks
inline constexpr std::string_view DigitGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
// The DigitGlyphs character of a cell field, '?' for a value beyond the table.
constexpr char CellGlyph(uint8_t value) { return value < DigitGlyphs.size() ? DigitGlyphs[value] : '?'; }

}  // namespace fennick::song
