// Playback started from the editor, and the editor's side of playback.
#include "editor/play_commands.h"

#include "editor/editor_context.h"
#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "platform/keys.h"
#include "replay/frame_clock.h"
#include "replay/note_spectrum.h"
#include "replay/sequencer.h"

namespace fennick::editor {

namespace {
void PlaySongFrom(EditorContext& t, uint16_t row, bool chase) {
  StoreWorkPattern(t);
  replay::PlaySong(t, t.editor.OrderCursor, row, chase);
  // The editor stays on the pattern last played; one the store did not hold is created empty, as
  // a switch to it would.
  LoadWorkPattern(t);
  RedrawPatternView(t, t.editor.CursorRow);
}
}  // namespace

void PlaySongFromPosition(EditorContext& t) { PlaySongFrom(t, 0, false); }

void PlaySongFromCursorRow(EditorContext& t) { PlaySongFrom(t, t.editor.CursorRow, true); }

void PlayCurrentPattern(EditorContext& t) {
  StoreWorkPattern(t);
  replay::PlayPatternRepeatedly(t, t.editor.CurrentPattern);
  RedrawPatternView(t, t.editor.CursorRow);
}

// ---- the editor's side of playback

bool EditorPlaybackView::Live() const { return t_.replay.Progress.live; }

void EditorPlaybackView::PositionStarted(uint16_t position, uint8_t pattern) {
  if (Live()) return;
  t_.editor.OrderCursor = position;
  ShowOrderPosition(t_);
  t_.editor.CurrentPattern = pattern;
  ShowPatternNumber(t_);
}

void EditorPlaybackView::PatternStarted(const song::Pattern& cells, uint16_t row) {
  if (Live()) return;
  t_.editor.WorkPattern = cells;
  t_.editor.CursorRow = row;
  RedrawPatternView(t_, row);
}

void EditorPlaybackView::RowStarting(replay::ReplayContext& t) {
  // At most one key a row: Alt-1..Alt-9 toggle a voice, any other key stops after the row.
  if (Live() || !t.Keys().KeyWaiting()) return;
  const uint8_t code = t.Keys().ReadKeyCode();
  if (code != 0) {
    replay::RequestStop(t);
    return;
  }
  const uint8_t scan = t.Keys().ReadKeyCode();
  if (scan >= platform::key::kAlt1 && scan <= platform::key::kAlt9) {
    replay::ToggleVoice(t, scan - platform::key::kAlt1);
  } else {
    replay::RequestStop(t);
  }
}

void EditorPlaybackView::RowPlayed() {
  if (!Live()) RowDown(t_);
}

void EditorPlaybackView::ClockChanged() {
  if (!Live()) replay::DrawPlayClock(t_);
}

void EditorPlaybackView::SpectrumChanged() {
  if (!Live()) replay::DrawSpectrum(t_);
}

void EditorPlaybackView::VoiceSwitched(int channel) {
  replay::DrawVoiceIndicator(t_, channel);
  PlaceEditCursor(t_);
}

}  // namespace fennick::editor
