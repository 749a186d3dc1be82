// Live play: the song, or the current pattern looped, played from the timer interrupt while every
// screen goes on taking keys, and what the pattern view shows of it (follow, or a marker on the
// playing row).
#pragma once

#include "platform/keys.h"

namespace fennick::editor {

struct EditorContext;

enum class LiveStart {
  Song,         // Ctrl-P: the song from the current song position
  Pattern,      // Ctrl-T: the current pattern, over and over
  SongFromRow,  // Ctrl-G: the song from the current position, from the cursor's row
};

bool LivePlaying(const EditorContext& t);
// The work copy is stored, playback set up and its first row played at once, as Alt-P does;
// follow is switched on.
void StartLivePlay(EditorContext& t, LiveStart how);
// Ends live play, voices silenced; nothing when it does not play.
void StopLivePlay(EditorContext& t);
// Ctrl-P, Ctrl-T and Ctrl-G: starts live play, or stops it when it plays (whichever of the three).
void LivePlayKey(EditorContext& t, LiveStart how);
// The three keys (ASCII 16, 20 and 7), or nothing for any other key.
bool LiveStartOfKey(platform::KeyEvent key, LiveStart& how);

// Ctrl-F on the main screen: the pattern view follows the playing row, or stops following it.
void ToggleFollow(EditorContext& t);
// After a key during live play: the edits reach the song the sequencer reads, and a key that
// moved the editor to another row or pattern (`moved`) switches follow off.
void AfterLiveKey(EditorContext& t, bool moved);
// On a frame: with follow on, the editor is put on the playing pattern and row; with it off, a
// marker in the first column shows the playing row when it is in view.
void ShowPlayingRow(EditorContext& t);

}  // namespace fennick::editor
