// Cell editing: the key-to-note map, note preview and entry, the digit fields and the cursor
// moves between fields and channels.
#include "editor/cell_editing.h"

#include <string>

#include "editor/block.h"
#include "replay/voice.h"

#include "editor/live_play.h"
#include "editor/note_keys.h"
#include "editor/pattern_view.h"
#include "replay/voice.h"
#include "editor/status_display.h"
#include "editor/editor_context.h"

namespace fennick::editor {

namespace {

// The cursor moves below keep CursorOffset, CurrentChannel and CursorSubColumn in step. The offset
// is 8 * channel plus 0, 3, 4, 5 or 6 for fields 0 to 4, so field 3 of channel 2 is at 16 + 5 =
// 21. Code that changes one of the three must change the others to match.
constexpr int kChannelWidth = 8;          // screen columns per channel
constexpr int kAllChannelsWidth = 72;     // 9 channels

// The base note of the keys that are not letters.
int SymbolNote(uint8_t key) {
  // 0 means no note. Two keys may share one: ';' and '3' both give 16.
  switch (key) {
    case ',': return 13;
    case '.': return 15;
    case '/': return 17;
    case ';': return 16;
    case '2': return 14;
    case '3': return 16;
    case '5': return 19;
    case '6': return 21;
    case '7': return 23;
    case '9': return 26;
    case '0': return 28;
    case '[': return 30;
    case '=': return 31;
    case ']': return 32;
    default: return 0;
  }
}

// The keys a preview listens to at all: letters, digits and the punctuation of the keyboard.
bool IsNoteKey(uint8_t key) {
  // Passing here does not promise a note: '1', '4' and '8' pass, but SymbolNote gives them 0.
  // Capital letters do not pass.
  if (key >= 'a' && key <= 'z') return true;
  if (key >= '0' && key <= '9') return true;
  switch (key) {
    case ',': case '.': case '/': case ';': case '[': case ']': case '=':
      return true;
    default:
      return false;
  }
}

// Sounds the note of `key` on the cursor's channel, loading the current instrument there first
// if the channel holds another one (during live play: always, until the song's next note there). The note, or 0 when the key gives none (nothing sounds).
int SoundNoteOfKey(EditorContext& t, uint8_t key) {
  if (!IsNoteKey(key)) return 0;
  const int note = NoteForKey(t, key);
  if (note == 0) return 0;
  const int channel = t.editor.CurrentChannel;
  if (LivePlaying(t)) {
    // The song keeps the channel: its next note there loads the song's instrument again.
    replay::PreviewOnSongChannel(t, channel, replay::PlayedInstrument(t, t.editor.CurrentInstrument), note);
    return note;
  }
  if (t.replay.ChannelInstrument[static_cast<size_t>(channel)] != t.editor.CurrentInstrument) {
    replay::LoadInstrument(t, channel, t.editor.CurrentInstrument);
  }
  replay::PlayNote(t, channel, note);
  return note;
}

// A reference into WorkPattern: assigning through it edits the pattern but draws nothing, so the
// callers redraw or move on.
song::PatternCell& CursorCell(EditorContext& t) {
  return t.editor.WorkPattern.At(t.editor.CursorRow, t.editor.CurrentChannel);
}

// The value of a digit key in a field whose letters run from A up to `lastLetter`, or -1.
int DigitValue(uint8_t key, char lastLetter) {
  // Folding the case first makes 'f' and 'F' both 15. With 'V' as the last letter the top value is
  // 31; with 'F', a 'G' gives -1.
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  if (key >= '0' && key <= '9') return key - '0';
  if (key >= 'A' && key <= lastLetter) return key - 'A' + 10;
  return -1;
}

}  // namespace

int NoteForKey(const EditorContext& t, uint8_t key) {
  return NoteForKey(t.editor.KeyLayout, t.editor.OctaveShift, key);
}

int NoteForKey(NoteLayout layout, int octaveShift, uint8_t key) {
  int base = 0;
  if (key >= 'a' && key <= 'z') {
    // On this layout y and z trade places before the table lookup. The else keeps a swapped key
    // from being swapped back.
    if (layout == NoteLayout::Qwertz) {
      if (key == 'y') {
        key = 'z';
      } else if (key == 'z') {
        key = 'y';
      }
    }
    base = LetterNoteTable[static_cast<size_t>(key - 'a')];
  } else {
    base = SymbolNote(key);
  }
  // Tested before the shift is added; otherwise a key without a note would become note 12 in the
  // upper octave.
  if (base == 0) return 0;
  const int note = base + octaveShift;
  // A note past the top is refused, not clamped, so the key stays silent.
  return note > song::kNoteCount ? 0 : note;
}

void PreviewNote(EditorContext& t, uint8_t key) { SoundNoteOfKey(t, key); }

bool InstrumentCannotSound(const song::Instrument& bytes) {
  using B = song::Instrument;
  const bool noAttack = (bytes[B::CarAttackDecay] >> 4) == 0;
  const bool noLevel = (bytes[B::CarScaleLevel] & 0x3F) == 63;
  return noAttack || noLevel;
}

void EnterNote(EditorContext& t, uint8_t key) {
  const int note = SoundNoteOfKey(t, key);
  if (note == 0) return;
  auto& cell = CursorCell(t);
  cell.note = static_cast<uint8_t>(note);
  cell.instrument = static_cast<uint8_t>(t.editor.CurrentInstrument);
  RowDown(t);
  // Once a run: a new song's instruments are all silent by design, and a first note that gives
  // no sound should say where a sound comes from.
  if (!t.editor.SilentHintGiven &&
      InstrumentCannotSound(replay::PlayedInstrument(t, t.editor.CurrentInstrument))) {
    t.editor.SilentHintGiven = true;
    ShowNotice(t, "Instrument " + std::to_string(t.editor.CurrentInstrument) +
                      " is silent: Alt-I shapes it; try " + std::string(kTemplateSong));
  }
}

void EnterCellDigit(EditorContext& t, uint8_t key) {
  const uint8_t field = t.editor.CursorSubColumn;
  // Field 0 holds the note, which EnterNote fills. An instrument digit completes its field and
  // moves down; effect and parameter digits stay on the row, which is then redrawn.
  if (field < 1 || field > 4) return;
  const int value = DigitValue(key, field == 1 ? 'V' : 'F');
  if (value < 0) return;
  auto& cell = CursorCell(t);
  const auto byte = static_cast<uint8_t>(value);
  switch (field) {
    case 1:
      cell.instrument = byte;
      RowDown(t);
      return;
    case 2: cell.effect = byte; break;
    case 3: cell.paramHigh = byte; break;
    default: cell.paramLow = byte; break;
  }
  DrawCursorRow(t, t.editor.CursorRow);
}

void ClearCell(EditorContext& t) {
  // Empties the whole cell, whichever field the cursor is on.
  CursorCell(t) = song::PatternCell{};
  RowDown(t);
}

void CursorNextChannel(EditorContext& t) {
  auto& e = t.editor;
  e.CursorOffset = static_cast<uint16_t>(e.CursorOffset + kChannelWidth);
  ++e.CurrentChannel;
  // Taking off the full width keeps the field: 69 in channel 8 becomes 77, then 5 in channel 0.
  if (e.CursorOffset >= kAllChannelsWidth) {
    e.CursorOffset = static_cast<uint16_t>(e.CursorOffset - kAllChannelsWidth);
    e.CurrentChannel = 0;
  }
  PlaceEditCursor(t);
}

void CursorPreviousChannel(EditorContext& t) {
  auto& e = t.editor;
  // Offsets below 8 are channel 0, whatever the field; 5 wraps to 69 in channel 8.
  if (e.CursorOffset >= kChannelWidth) {
    e.CursorOffset = static_cast<uint16_t>(e.CursorOffset - kChannelWidth);
    --e.CurrentChannel;
  } else {
    e.CursorOffset = static_cast<uint16_t>(e.CursorOffset + kAllChannelsWidth - kChannelWidth);
    e.CurrentChannel = 8;
  }
  PlaceEditCursor(t);
}

void CursorLeft(EditorContext& t) {
  auto& e = t.editor;
  switch (e.CursorSubColumn) {
    case 0:
      // From a note to the second parameter digit of the channel before (channel 0: channel 8).
      if (e.CurrentChannel == 0) {
        // Going through a passing channel 9 avoids an offset below zero: 0 becomes 72, then 70,
        // the last field of channel 8.
        e.CursorOffset = static_cast<uint16_t>(e.CursorOffset + kAllChannelsWidth);
        e.CurrentChannel = 9;
      }
      e.CursorOffset = static_cast<uint16_t>(e.CursorOffset - 2);
      --e.CurrentChannel;
      break;
    case 1:
      e.CursorOffset = static_cast<uint16_t>(e.CursorOffset - 3);
      break;
    default:
      e.CursorOffset = static_cast<uint16_t>(e.CursorOffset - 1);
      break;
  }
  // Changed only after the switch, which needs the field being left.
  e.CursorSubColumn = e.CursorSubColumn == 0 ? 4 : static_cast<uint8_t>(e.CursorSubColumn - 1);
  PlaceEditCursor(t);
}

void CursorRight(EditorContext& t) {
  auto& e = t.editor;
  switch (e.CursorSubColumn) {
    case 0:
      e.CursorOffset = static_cast<uint16_t>(e.CursorOffset + 3);
      break;
    case 4:
      e.CursorOffset = static_cast<uint16_t>(e.CursorOffset + 2);
      ++e.CurrentChannel;
      break;
    default:
      e.CursorOffset = static_cast<uint16_t>(e.CursorOffset + 1);
      break;
  }
  ++e.CursorSubColumn;
  // Leaving channel 8's last field gives 70 + 2 = 72 and channel 9, so both return to 0; the field
  // wraps from 5 to 0 below.
  if (e.CurrentChannel == 9) {
    e.CurrentChannel = 0;
    e.CursorOffset = 0;
  }
  if (e.CursorSubColumn == 5) e.CursorSubColumn = 0;
  PlaceEditCursor(t);
}

void JumpToRow(EditorContext& t, int row) {
  // The row is not checked here: callers must pass one within the pattern.
  t.editor.CursorRow = static_cast<uint16_t>(row);
  RedrawPatternView(t, row);
}

void NextInstrument(EditorContext& t) {
  // Stops at 31, the highest value the instrument field takes. No channel is loaded here;
  // SoundNoteOfKey does that at the next note.
  if (t.editor.CurrentInstrument < 31) ++t.editor.CurrentInstrument;
}

void PreviousInstrument(EditorContext& t) {
  if (t.editor.CurrentInstrument > 1) --t.editor.CurrentInstrument;
}

void ToggleOctaveShift(EditorContext& t) {
  // Flips between 0 and 12. The note keys are published afterwards because the shift decides which
  // note a key gives.
  t.editor.OctaveShift ^= 12;
  PublishNoteKeys(t);
}

void ToggleMarkFourthRows(EditorContext& t) { t.editor.MarkFourthRows = !t.editor.MarkFourthRows; }

}  // namespace fennick::editor
