// What the pattern and order editor works on: the replay engine's context plus the editor's own
// state and the song's history of changes. It hands the engine a view of itself, so playback moves the editor's cursor and shows
// the played rows without the engine knowing the editor.
#pragma once

#include "editor/editor_state.h"
#include "editor/undo_history.h"
#include "replay/replay_context.h"

namespace fennick::editor {

struct EditorContext;

// The editor's side of playback: the played pattern becomes the work copy, the position and the
// pattern number go into the header, each played row moves the view down.
class EditorPlaybackView final : public replay::PlaybackView {
 public:
  explicit EditorPlaybackView(EditorContext& t) : t_(t) {}
  void PositionStarted(uint16_t position, uint8_t pattern) override;
  void PatternStarted(const song::Pattern& cells, uint16_t row) override;
  void RowPlayed() override;
  void IndicatorDrawn() override;

 private:
  EditorContext& t_;
};

struct EditorContext : replay::ReplayContext {
  explicit EditorContext(platform::Machine& m) : replay::ReplayContext(m), playbackView(*this) {
    view = &playbackView;
  }

  EditorState editor;
  EditorPlaybackView playbackView;
  UndoHistory history;
};

}  // namespace fennick::editor
