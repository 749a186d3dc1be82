// The program's entry on the emulated PC: start-up, the main key loop, the quit confirmation
// and the shutdown.
#pragma once

#include <optional>
#include <string>

#include "editor/note_layout.h"
#include "platform/keys.h"

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

inline constexpr const char* kProgramName = "Fennick";
inline constexpr const char* kProgramVersion = "0.1.0";

struct StartOptions {
  bool showTitle = true;
  std::optional<std::string> songPath;  // loaded after start-up, as Alt-L would
  editor::NoteLayout keyLayout = editor::NoteLayout::Qwertz;  // where the note keys are
};

// Runs the program until a confirmed quit (exit code 0), a requested shutdown (0), or a fatal
// run-time error (its code). The screen holds the last lines written when it returns.
int RunFennick(Tracker& t, const StartOptions& options);

// The steps of start-up up to the main loop, and the main loop itself; for tests and renders
// that need to run between them.
void StartUp(Tracker& t, const StartOptions& options);
void MainLoop(Tracker& t);
// Dispatches one key as the main loop does (the quit confirmation included); true when the
// program is to end.
bool DispatchKey(Tracker& t, platform::KeyEvent key);
void ShutDown(Tracker& t);
// What a fatal stop does before it reports: timer, vector, border and voices put back.
void PutMachineBack(Tracker& t);

}  // namespace fennick::shell
