// Live play: started and stopped from the keys, run by the timer interrupt (replay/frame_clock),
// shown by the page in front.
#include "editor/live_play.h"

#include "editor/editor_context.h"
#include "editor/pattern_store.h"
#include "editor/pattern_view.h"
#include "editor/status_display.h"
#include "replay/sequencer.h"

namespace fennick::editor {

namespace {

constexpr uint8_t kMarker = 0x10;  // ► in the pattern view's first column

void ClearMarker(EditorContext& t) {
  for (int screenRow = kFirstViewRow; screenRow <= kLastViewRow; ++screenRow) {
    if (screenRow == kCursorScreenRow) continue;
    if (t.Video().Get(screenRow - 1, 0).character == kMarker) t.Video().PutCharacter(screenRow - 1, 0, ' ');
  }
}

// The editor on the playing pattern, position and row, as a modal command leaves it.
void FollowPlayingRow(EditorContext& t) {
  const auto& p = t.replay.Progress;
  auto& e = t.editor;
  if (p.pattern != e.CurrentPattern) {
    StoreWorkPattern(t);
    e.CurrentPattern = p.pattern;
    LoadWorkPattern(t);
    ShowPatternNumber(t);
    e.CursorRow = p.row;
    RedrawPatternView(t, e.CursorRow);
  }
  if (!p.loopPattern && e.OrderCursor != p.playedPosition) {
    e.OrderCursor = p.playedPosition;
    ShowOrderPosition(t);
  }
  if (e.CursorRow == p.row) return;
  if (p.row == e.CursorRow + 1) {
    RowDown(t);
  } else {
    e.CursorRow = p.row;
    RedrawPatternView(t, e.CursorRow);
  }
}

}  // namespace

bool LivePlaying(const EditorContext& t) { return t.replay.Progress.live && replay::Playing(t); }

void StartLivePlay(EditorContext& t, LiveStart how) {
  StopLivePlay(t);
  StoreWorkPattern(t);
  auto& m = t.machine;
  // Nothing of the interrupt's may run before the first row is set up.
  m.DisableInterrupts();
  t.replay.Progress.live = true;
  switch (how) {
    case LiveStart::Song:
      replay::BeginSongChased(t, t.editor.OrderCursor, 0);
      break;
    case LiveStart::Pattern:
      replay::BeginPattern(t, t.editor.CurrentPattern);
      break;
    case LiveStart::SongFromRow:
      replay::BeginSongChased(t, t.editor.OrderCursor, t.editor.CursorRow);
      break;
  }
  t.editor.Follow = true;
  replay::StepFrame(t);
  // As in the modal commands' loop, a frame that came before playback started counts as the
  // first one waited for: the first row is one frame shorter.
  if (t.replay.FrameFlag != 0) {
    t.replay.FrameFlag = 0;
    ++t.replay.ClockFrames;
    replay::StepFrame(t);
  }
  m.EnableInterrupts();
  m.HostSide().SetTimerWorksDuringKeyWaits(true);
}

void StopLivePlay(EditorContext& t) {
  if (!t.replay.Progress.live) return;
  auto& m = t.machine;
  m.DisableInterrupts();
  replay::EndPlayback(t);
  t.replay.Progress.live = false;
  m.EnableInterrupts();
  m.HostSide().SetTimerWorksDuringKeyWaits(false);
  ClearMarker(t);
  PlaceEditCursor(t);
}

void LivePlayKey(EditorContext& t, LiveStart how) {
  if (LivePlaying(t)) {
    StopLivePlay(t);
  } else {
    StartLivePlay(t, how);
  }
}

bool LiveStartOfKey(platform::KeyEvent key, LiveStart& how) {
  if (key.IsExtended()) return false;
  switch (key.ascii) {
    case platform::key::kCtrlP:
      how = LiveStart::Song;
      return true;
    case platform::key::kCtrlT:
      how = LiveStart::Pattern;
      return true;
    case platform::key::kCtrlG:
      how = LiveStart::SongFromRow;
      return true;
    default:
      return false;
  }
}

void ToggleFollow(EditorContext& t) {
  t.editor.Follow = !t.editor.Follow;
  if (LivePlaying(t)) ShowPlayingRow(t);
}

void AfterLiveKey(EditorContext& t, bool moved) {
  if (!LivePlaying(t)) return;
  StoreWorkPattern(t);
  if (moved) t.editor.Follow = false;
}

void ShowPlayingRow(EditorContext& t) {
  ClearMarker(t);
  const auto& p = t.replay.Progress;
  if (t.editor.Follow) {
    FollowPlayingRow(t);
  } else if (p.pattern == t.editor.CurrentPattern) {
    const int screenRow = kCursorScreenRow + (p.row - t.editor.CursorRow);
    if (screenRow >= kFirstViewRow && screenRow <= kLastViewRow && screenRow != kCursorScreenRow) {
      t.Video().PutCharacter(screenRow - 1, 0, kMarker);
    }
  }
  PlaceEditCursor(t);
}

}  // namespace fennick::editor
