// The history of the song's changes, for undo and redo, and the song's saved state.
//
// A change is whatever a command did to the song: the shell opens a change before every command
// it dispatches and closes it afterwards (BeginSongChange / EndSongChange), so one key, one visit
// of a modal screen (the order list, the instrument maker) or one load is one step, whatever it
// touched. Closing compares the song with a copy of it as of the last step (the committed song)
// and keeps only the difference: the bytes that changed, stored XORed with their old values, so
// that one record serves both directions. A changed pattern is kept as its changed cells (index
// and five bytes each) or, when most of it changed, as the whole 2880 bytes; the instruments,
// names, order list, song length, restart position and frame rate as runs of changed bytes; a
// pattern count that grew or shrank as the two counts (an absent pattern counts as empty). What
// the editor is looking at is the WorkPattern for the current pattern and the store for the
// others. A new empty pattern (PgDn past the last one) is no change by itself: it becomes part of
// the next step that changes something, or of the state a save writes.
//
// The history keeps at least 1000 steps and at most 32 MB of them; the oldest go first. A save
// does not clear it: it only notes which state the file holds, so undoing back to that state
// shows the song as saved again.
//
// Code that changes the song outside the main loop's commands (a screen entered some other
// way) brackets its work with BeginSongChange / EndSongChange to make it one step; nested
// brackets count as one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "song/song.h"

namespace fennick::editor {

struct EditorContext;

// Where the editor stood when a change was made; undo and redo bring it back there.
struct EditPlace {
  uint16_t pattern = 0;
  uint16_t row = 0;
  uint8_t channel = 0;
  uint8_t subColumn = 0;
  uint16_t offset = 0;
  uint16_t orderPosition = 0;
};

// What an undone or redone step touched, so the editor can show it.
struct StepEffect {
  EditPlace place;
  int orderEntry = -1;  // the first order entry changed, when the step changed no pattern
  int instrument = 0;   // the first instrument (1..31) changed, when it changed no pattern
  bool frameRateChanged = false;
  bool instrumentsChanged = false;
};

class UndoHistory {
 public:
  static constexpr size_t kByteLimit = size_t{32} << 20;

  UndoHistory();

  // The song as it stands becomes the start of the history: no steps, and saved.
  void Reset(const EditorContext& t);
  // Opens a change (nested calls count once) and remembers where the editor stands.
  void Begin(const EditorContext& t);
  // Closes one level; closing the outermost records what changed since the last step. True when
  // a step was recorded.
  bool End(const EditorContext& t);
  // Records what changed even inside an open change (before a shutdown), and closes it.
  bool CloseAll(const EditorContext& t);
  // The last step taken back, or the next one done again; false when there is none. The song
  // (store, WorkPattern of the current pattern, header fields) changes; the cursor does not
  // (the caller moves it to the returned place).
  bool Undo(EditorContext& t, StepEffect& effect);
  bool Redo(EditorContext& t, StepEffect& effect);
  // The open change puts another song in place of this one (a load, an import); the step it
  // records says so, and the two below ask it of the step an undo or a redo would apply.
  void MarkSongReplaced() { replacing_ = depth_ > 0; }
  bool UndoReplacesSong() const;
  bool RedoReplacesSong() const;

  // The song as it stands once the open change closes (or now) is what its file holds.
  void MarkSaved(const EditorContext& t);
  // The song is what no file holds (a recovered song).
  void MarkUnsaved() { savedState_ = kNoState; }
  bool Modified() const { return CurrentState() != savedState_; }
  // A number that changes whenever the song does (an undo and a redo included).
  uint64_t CurrentState() const { return applied_ > 0 ? steps_[applied_ - 1].id : baseState_; }

  // The name of the file the song came from or was saved to ("" when it has none). Part of the
  // history: undoing a load gives the old name back.
  const std::string& DocumentName() const { return name_; }
  void SetDocumentName(std::string name) { name_ = std::move(name); }

  size_t UndoableSteps() const { return applied_; }
  size_t RedoableSteps() const { return steps_.size() - applied_; }
  // The memory the steps take, as counted against the limit.
  size_t Bytes() const { return bytes_; }
  // The song as of the last step, with the current pattern's edits in its slot: what a save
  // made now would write.
  const song::Song& CommittedSong() const { return committed_; }

 private:
  static constexpr uint64_t kNoState = ~uint64_t{0};
  static constexpr size_t kHeaderBytes = 1128;
  using Header = std::array<uint8_t, kHeaderBytes>;

  struct Step {
    std::vector<uint8_t> data;  // the encoded differences
    uint64_t id = 0;
    EditPlace place;
    uint16_t countBefore = 0, countAfter = 0;
    int16_t orderEntry = -1;
    uint8_t instrument = 0;
    uint8_t flags = 0;
  };

  static void PackHeader(const song::Song& s, Header& h);
  static void UnpackHeader(const Header& h, song::Song& s);
  static size_t StepBytes(const Step& s);
  // The differences since the committed song as a new step; false when there are none. New
  // empty patterns alone count only when `keepNewEmptyPatterns` (a save).
  bool Record(const EditorContext& t, const EditPlace& place, bool keepNewEmptyPatterns = false);
  // Empty patterns made since the last step are let go before a step is undone or redone.
  void DropNewEmptyPatterns(EditorContext& t);
  void Apply(EditorContext& t, const Step& step, bool forward);
  void DropOldest();
  static StepEffect EffectOf(const Step& step);

  song::Song committed_;
  Header committedHeader_{};
  std::string name_, committedName_;
  std::deque<Step> steps_;
  size_t applied_ = 0;  // steps_[0, applied_) are done; the rest can be redone
  size_t bytes_ = 0;
  uint64_t nextId_ = 1;
  uint64_t baseState_ = 0;
  uint64_t savedState_ = 0;
  int depth_ = 0;
  bool savePending_ = false;
  bool replacing_ = false;
  EditPlace place_;
};

// The editor's side of the history.
// Opens and closes one step around a command (see above).
void BeginSongChange(EditorContext& t);
void EndSongChange(EditorContext& t);
// The song as it stands becomes the history's start (after start-up or a recovery load).
void ResetHistory(EditorContext& t);
// Alt-Z and Alt-Y: the step is taken back or done again, and the editor goes to where it was
// made (its pattern, row, channel and field; the order entry or instrument it changed). The
// screen is the caller's to redraw. False when there was nothing to undo or redo.
bool UndoChange(EditorContext& t);
bool RedoChange(EditorContext& t);

}  // namespace fennick::editor
