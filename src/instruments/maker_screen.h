// What the instrument maker draws: its 21-line box over the main screen, the value cells, the
// instrument number and name, the cursor highlight (attribute bytes only) and the prompt line
// (row 20, columns 3..49). Everything ends in light grey on black.
#pragma once

#include <string>
#include <string_view>

#include "widgets/message_line.h"

namespace fennick::instruments {

struct InstrumentsContext;

inline constexpr int kPromptRow = 20;
inline constexpr int kPromptColumn = 3;
inline constexpr int kPromptWidth = 47;
inline constexpr int kNameRow = 18;
inline constexpr int kNameColumn = 28;
inline constexpr int kNameWidth = 16;

// The 21 lines of 52 characters from column 1, row 1, drawn over whatever is there.
void DrawMakerBox(InstrumentsContext& t);
// The value of parameter `index` at its cell in the current colours: the cell's three columns
// blanked, then the value right-aligned in two.
void ShowParamValue(InstrumentsContext& t, int index);
// The instrument number and the name (its sixteen columns blanked first), in the current colours.
void ShowInstrumentNumber(InstrumentsContext& t);
void ShowName(InstrumentsContext& t);
// All 26 values, the number and the name, then the cursor highlight.
void ShowAllParams(InstrumentsContext& t);
// White on blue on the area of `position`, or back to light grey on black.
// Highlighting also shows the position's range on the range row.
void PaintCursorArea(InstrumentsContext& t, int position, bool highlighted);
// The row of the box between the voice values and the instrument number: the range of the field
// under the cursor ("Range: 0-63"), blank where it has none.
inline constexpr int kRangeRow = 17;
inline constexpr int kRangeColumn = 3;
inline constexpr int kRangeWidth = 48;
std::string FieldRangeText(int position);
void ShowFieldRange(InstrumentsContext& t, int position);
// Moves the cursor highlight to `position` (the old area is painted back first).
void MoveCursorTo(InstrumentsContext& t, int position);

// 47 blanks on the prompt line.
void BlankPromptLine(InstrumentsContext& t);
// A note name (three characters) at the start of the prompt line; a failure message shown there
// is blanked first.
void ShowNoteName(InstrumentsContext& t, std::string_view name);
// What failed or was mended, on the prompt line by the message line's rule in its 47 columns:
// the lines before the last each wait for a key; the last stays, with no key asked for, until
// the prompt line is next blanked or a note name replaces it.
void ShowPromptMessage(InstrumentsContext& t, const widgets::Message& message);
// One line the maker composed itself (what went well: "Saved x.ins, 27 bytes"; code page 437,
// at most 47 characters), with a beep or without, standing as the last line of a message does.
void ShowPromptMessage(InstrumentsContext& t, std::string_view message, bool beep);

}  // namespace fennick::instruments
