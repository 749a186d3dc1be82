// What the instrument maker works on: the editor's context (song, machine, replay and editor
// state) plus the maker's own working state. The shell's aggregate extends this one.
#pragma once

#include <cstdint>

#include <string>

#include "editor/editor_context.h"
#include "filereq/file_requester.h"
#include "song/instrument_params.h"
#include "song/song.h"

namespace fennick::instruments {

// The instrument maker's working copies. They live only while the maker is open; every opening
// starts from a fresh MakerState (an empty clipboard included). The song's instrument and name
// are written from EditBuffer and NameBuffer only when the maker steps to another instrument or
// is left.
struct MakerState {
  song::Instrument EditBuffer{};         // PackParams(Values) after every change
  song::InstrumentName NameBuffer{};
  song::InstrumentParams Values{};       // the 26 values the user edits
  uint8_t ParamCursor = 0;               // 0..29 (instruments/param_cursor.h)
  song::Instrument InstrumentClipboard{};
  bool ClipboardHeld = false;            // F2 has been pressed since the maker was opened
  bool PromptHoldsMessage = false;       // a failure is shown on the prompt line
};

struct InstrumentsContext : editor::EditorContext {
  explicit InstrumentsContext(platform::Machine& m) : editor::EditorContext(m) {}

  MakerState maker;
  // For every load of the run: where the requester's "[DRIVES]" leads (filled for the user at
  // start-up when empty), and the instrument files' mask.
  filereq::RequesterState requester;
  std::string FileMaskIns = "*.ins";
};

}  // namespace fennick::instruments
