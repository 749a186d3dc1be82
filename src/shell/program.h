// The program's entry on the emulated PC: start-up, the main key loop, the quit confirmation
// and the shutdown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/key_help.h"

#include "editor/note_layout.h"
#include "platform/keys.h"

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

inline constexpr const char* kProgramName = "Fennick";
// The project's version, from the build (CMake's project version).
inline constexpr const char* kProgramVersion = FENNICK_VERSION;

class RecoveryStore;

// Unsaved work an earlier run kept, as the title screen tells of it.
struct KeptWork {
  std::string name;  // the name of the song's file (UTF-8)
  std::string when;  // the date and time it was kept, as it is shown
};

struct StartOptions {
  StartOptions() = default;
  StartOptions(bool title, std::optional<std::string> song) : showTitle(title), songPath(std::move(song)) {}

  bool showTitle = true;
  std::optional<std::string> songPath;  // loaded after start-up, as Alt-L would
  // A recovery file to load instead, and the name of the song it holds: the song is then
  // unsaved under that name.
  std::optional<std::string> recoveryPath;
  std::string recoveredName;
  // Where this run keeps its unsaved work (none: it is not kept).
  RecoveryStore* recovery = nullptr;
  // Told on the title screen.
  std::optional<KeptWork> keptWork;
  editor::NoteLayout keyLayout = editor::NoteLayout::Qwertz;  // where the note keys are
  // The sound output in use, for the title screen ("Output: PulseAudio, ..., 4 ms buffer").
  std::string outputLine;
  // The program's example songs, template and instruments: a place of the file requester.
  std::string examplesDirectory;
  // The second keys the host reads for keys a terminal cannot send, for the key help.
  std::vector<platform::SecondKeyWords> secondKeys;
};

// Runs the program until a confirmed quit or a requested shutdown (exit code 0 either way). The
// screen holds the last lines written when it returns.
int RunFennick(Tracker& t, const StartOptions& options);

// The steps of start-up up to the main loop, and the main loop itself; for tests and renders
// that need to run between them.
void StartUp(Tracker& t, const StartOptions& options);
void MainLoop(Tracker& t);
// Dispatches one key as the main loop does (the quit confirmation included); true when the
// program is to end.
bool DispatchKey(Tracker& t, platform::KeyEvent key);
void ShutDown(Tracker& t);
// The keys the main screen's tables bind (the note and digit keys, which every other ASCII
// code is, aside).
std::vector<platform::KeyEvent> MainScreenBoundKeys();
// The first part of a shutdown: timer, vector, border and voices put back.
void PutMachineBack(Tracker& t);

}  // namespace fennick::shell
