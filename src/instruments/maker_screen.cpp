// The instrument maker's screen.
#include "instruments/maker_screen.h"

#include <array>
#include <string>

#include "instruments/instruments_context.h"
#include "instruments/param_cursor.h"
#include "song/instrument_params.h"

namespace fennick::instruments {

namespace {

constexpr int kLightGrey = 7;
constexpr int kWhite = 15;
constexpr int kBlack = 0;
// Must stay the same colours as kLightGrey on kBlack: cells painted back with this byte sit among
// text written after Normal().
constexpr uint8_t kNormalAttribute = 0x07;
constexpr uint8_t kHighlightAttribute = 0x1F;  // white on blue

constexpr int kBoxWidth = 52;
// Falls in the gap after "Instrument#:" in kBoxRows: that label ends in column 14, and entry 16 of
// the array is screen row 18.
constexpr int kNumberRow = 18, kNumberColumn = 16;

// Rows 2..20 of the box (CP437: B3 is the vertical line). Rows 1 and 21 are made by BoxEdge.
constexpr std::array<std::string_view, 19> kBoxRows = {
    "\xB3                         Carrier        Connector \xB3",
    "\xB3 Attack:              [A]           [^A]          \xB3",
    "\xB3 Decay:               [D]           [^D]          \xB3",
    "\xB3 Sustain:             [S]           [^S]          \xB3",
    "\xB3 Release:             [R]           [^R]          \xB3",
    "\xB3 Wave Form:           [W]           [^W]          \xB3",
    "\xB3 Volume:              [V]           [^V]          \xB3",
    "\xB3 Level Scaling:       [L]           [^L]          \xB3",
    "\xB3 Freq. Multiplier:    [F]           [^F]          \xB3",
    "\xB3 Amp. Vibrato:        [I]           [^I]          \xB3",
    "\xB3 Vibrato:             [J]           [^K]          \xB3",
    "\xB3 Sust. Sound:         [U]           [^U]          \xB3",
    "\xB3 Scaling:             [C]           [^C]          \xB3",
    "\xB3 Freq. Modulation:    [M]                         \xB3",
    "\xB3 Mod. Feedback:       [B]                         \xB3",
    "\xB3                                                  \xB3",
    "\xB3 Instrument#:     [N]ame:                         \xB3",
    "\xB3 [@L]oad          [@S]ave     [Esc] Quit          \xB3",
    "\xB3                                                  \xB3",
};

// Counts bytes, one per CP437 character, so a label edited to a different length stops the build
// instead of shifting the right border.
constexpr bool AllRowsAreBoxWide() {
  for (std::string_view row : kBoxRows) {
    if (row.size() != kBoxWidth) return false;
  }
  return true;
}
static_assert(AllRowsAreBoxWide());

// The top edge with its title (corners DA/BF, line C4) and the bottom edge (corners C0/D9).
std::string BoxEdge(bool top) {
  std::string edge;
  if (top) {
    edge = "\xDA\xC4 Instrument maker ";
    // The title part is 20 characters, so 31 line characters follow and the corner makes 52.
    edge += std::string(kBoxWidth - 1 - edge.size(), '\xC4');
    edge += '\xBF';
  } else {
    edge = "\xC0" + std::string(kBoxWidth - 2, '\xC4') + "\xD9";
  }
  return edge;
}

void Normal(InstrumentsContext& t) {
  t.Con().SetTextColour(kLightGrey);
  t.Con().SetTextBackground(kBlack);
}

}  // namespace

// Only the first line is positioned; each later one relies on ConsoleNewLine to return to column 1
// of the next row.
void DrawMakerBox(InstrumentsContext& t) {
  auto& con = t.Con();
  Normal(t);
  con.ConsoleGoto(1, 1);
  con.ConsoleWrite(BoxEdge(true));
  con.ConsoleNewLine();
  for (std::string_view row : kBoxRows) {
    con.ConsoleWrite(row);
    con.ConsoleNewLine();
  }
  con.ConsoleWrite(BoxEdge(false));
  con.ConsoleNewLine();
}

void ShowParamValue(InstrumentsContext& t, int index) {
  auto& con = t.Con();
  const ScreenSpan cell = ValueCell(index);
  con.ConsoleGoto(cell.first, cell.row);
  // Both ends of the span are included, hence the + 1. Without the blanking, 63 written over 255
  // would read "635", since the value is only padded to two columns.
  con.ConsoleWrite(std::string(static_cast<size_t>(cell.last - cell.first + 1), ' '));
  con.ConsoleGoto(cell.first, cell.row);
  con.ConsoleWrite(static_cast<long>(t.maker.Values[index]), 2);
}

void ShowInstrumentNumber(InstrumentsContext& t) {
  t.Con().ConsoleGoto(kNumberColumn, kNumberRow);
  t.Con().ConsoleWrite(static_cast<long>(t.editor.CurrentInstrument), 2);
}

void ShowName(InstrumentsContext& t) {
  auto& con = t.Con();
  con.ConsoleGoto(kNameColumn, kNameRow);
  // Clears the tail a longer previous name would leave behind.
  con.ConsoleWrite(std::string(kNameWidth, ' '));
  con.ConsoleGoto(kNameColumn, kNameRow);
  con.WriteGlyphs(t.maker.NameBuffer.Text());
}

void ShowAllParams(InstrumentsContext& t) {
  // The helpers below write in whatever colours are current, so these are set first.
  Normal(t);
  for (int index = 0; index < song::kParamCount; ++index) ShowParamValue(t, index);
  ShowInstrumentNumber(t);
  ShowName(t);
  // Painted last, so that a highlighted number or name keeps its colour.
  PaintCursorArea(t, t.maker.ParamCursor, true);
}

// Changes attributes only, leaving the characters in place. Spans count from 1 and video memory
// from 0: position 0, on row 3, columns 28-33, becomes row 2, columns 27-32.
void PaintCursorArea(InstrumentsContext& t, int position, bool highlighted) {
  const ScreenSpan area = CursorArea(position);
  const uint8_t attribute = highlighted ? kHighlightAttribute : kNormalAttribute;
  for (int column = area.first; column <= area.last; ++column) {
    t.Video().PutAttribute(area.row - 1, column - 1, attribute);
  }
  // Painting an area back leaves the old range text standing; the next highlight overwrites the
  // whole field.
  if (highlighted) ShowFieldRange(t, position);
}

// The bounds test comes before the table lookup, so load, save and quit (27-29) fall through to an
// empty string, which ShowFieldRange turns into blanks.
std::string FieldRangeText(int position) {
  if (position >= 0 && position < song::kParamCount) {
    return "Range: 0-" + std::to_string(song::ParamTable[static_cast<size_t>(position)].maximum);
  }
  if (position == kNamePosition) return "Name: up to " + std::to_string(kNameWidth) + " characters";
  return {};
}

void ShowFieldRange(InstrumentsContext& t, int position) {
  // Straight into video memory: the console's position and colours stay where the maker has them.
  std::string text = FieldRangeText(position);
  // Padding erases a longer earlier text and keeps the loop's index within the string: "Range:
  // 0-63" has 11 characters and gets 37 blanks.
  text.resize(kRangeWidth, ' ');
  for (int i = 0; i < kRangeWidth; ++i) {
    t.Video().Put(kRangeRow - 1, kRangeColumn - 1 + i,
                  {static_cast<uint8_t>(text[static_cast<size_t>(i)]), kNormalAttribute});
  }
}

// The old area is found from ParamCursor, so it must be painted back before the new position is
// stored. Moving to the same position ends with it highlighted again.
void MoveCursorTo(InstrumentsContext& t, int position) {
  PaintCursorArea(t, t.maker.ParamCursor, false);
  t.maker.ParamCursor = static_cast<uint8_t>(position);
  PaintCursorArea(t, position, true);
}

void BlankPromptLine(InstrumentsContext& t) {
  Normal(t);
  t.Con().ConsoleGoto(kPromptColumn, kPromptRow);
  t.Con().ConsoleWrite(std::string(kPromptWidth, ' '));
  t.maker.PromptHoldsMessage = false;
}

// Overwrites only as many columns as the name has. One three-character name covers another, but a
// longer message would leave its tail, so the flag decides whether to blank first.
void ShowNoteName(InstrumentsContext& t, std::string_view name) {
  if (t.maker.PromptHoldsMessage) BlankPromptLine(t);
  Normal(t);
  t.Con().ConsoleGoto(kPromptColumn, kPromptRow);
  t.Con().ConsoleWrite(name);
}

void ShowPromptMessage(InstrumentsContext& t, const widgets::Message& message) {
  widgets::ShowMessageAndWait(t.machine, message, widgets::MessagePlace{kPromptColumn, kPromptRow, kPromptWidth, true});
  Normal(t);
  // The last line of the message is still on screen, so the next ShowNoteName has to blank it.
  t.maker.PromptHoldsMessage = true;
}

// BlankPromptLine comes first because it resets both the colours and PromptHoldsMessage; white and
// the flag are set after it. The beep is written apart from the text, and the text is cut to 47
// characters so that it ends by column 49, inside the box.
void ShowPromptMessage(InstrumentsContext& t, std::string_view message, bool beep) {
  BlankPromptLine(t);
  auto& con = t.Con();
  con.ConsoleGoto(kPromptColumn, kPromptRow);
  con.SetTextColour(kWhite);
  if (beep) con.ConsoleWrite('\a');
  con.WriteGlyphs(message.substr(0, kPromptWidth));
  Normal(t);
  t.maker.PromptHoldsMessage = true;
}

}  // namespace fennick::instruments
