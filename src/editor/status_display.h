// The editor's status values in the main screen's header (song position, instrument, pattern
// number, octave shift) and the two places the hardware cursor is put.
#pragma once

namespace fennick::editor {

struct EditorContext;

void ShowOrderPosition(EditorContext& t);
void ShowInstrument(EditorContext& t);
void ShowPatternNumber(EditorContext& t);
void ShowShiftIndicator(EditorContext& t);
void PlaceEditCursor(EditorContext& t);  // on the edit position, screen row 16
void ParkCursor(EditorContext& t);       // column 80, row 24

}  // namespace fennick::editor
