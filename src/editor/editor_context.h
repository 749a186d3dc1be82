// What the pattern and order editor works on: the replay engine's context plus the editor's own
// state and the song's history of changes. It hands the engine its playback listener, so
// playback moves the editor's cursor and shows the played rows without the engine knowing the
// editor.
#pragma once

#include "editor/editor_state.h"
#include "editor/undo_history.h"
#include "replay/replay_context.h"

namespace fennick::editor {

struct EditorContext;

// The editor's side of playback (editor/play_commands.cpp). In the modal commands: the played
// pattern becomes the work copy, the position and the pattern number go into the header, each
// played row moves the view down, the clock and the spectrum are drawn as they change, and a
// key read as a row starts stops playback after it (Alt-1..Alt-9 switch a voice instead).
// During live play it does none of that from the timer interrupt: the page in front shows
// playback on its frame (editor/page.h). A voice switch is drawn at once either way.
class EditorPlaybackView final : public replay::PlaybackListener {
 public:
  explicit EditorPlaybackView(EditorContext& t) : t_(t) {}
  void PositionStarted(uint16_t position, uint8_t pattern) override;
  void PatternStarted(const song::Pattern& cells, uint16_t row) override;
  void RowStarting(replay::ReplayContext& t) override;
  void RowPlayed() override;
  void ClockChanged() override;
  void SpectrumChanged() override;
  void VoiceSwitched(int channel) override;

 private:
  bool Live() const;
  EditorContext& t_;
};

struct EditorContext : replay::ReplayContext {
  explicit EditorContext(platform::Machine& m) : replay::ReplayContext(m), playbackView(*this) {
    listener = &playbackView;
  }

  EditorState editor;
  EditorPlaybackView playbackView;
  UndoHistory history;
};

}  // namespace fennick::editor
