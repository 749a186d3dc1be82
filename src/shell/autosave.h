// Keeping unsaved work: ten seconds after the last change that is not in a file, and at once
// when the program is made to end, the song goes to a recovery file named after the file it
// came from. A save, or undoing back to what the file holds, or a quit with nothing unsaved,
// removes it. The files themselves are the RecoveryStore's: the terminal program hands the
// tracker one that writes on a thread of its own, so a slow or failing disk never holds up the
// screen or the sound.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {
struct Tracker;
}

namespace fennick::shell {

inline constexpr std::chrono::milliseconds kAutosaveDelay{10000};
// The recovery name of a song that has no file.
inline constexpr std::string_view kUntitledName = "untitled.fnk";

// A recovery file write that did not succeed.
struct RecoveryFailure {
  std::string path;    // the file (UTF-8)
  std::string reason;  // "" when nothing failed
  bool Failed() const { return !reason.empty(); }
};

class RecoveryStore {
 public:
  virtual ~RecoveryStore() = default;
  // The unsaved song `image` (a module file) of the song named `name`: written atomically
  // after `delay`, unless newer work or Discard comes first. A write that fails is tried again
  // later.
  virtual void WriteLater(std::vector<uint8_t> image, const std::string& name, std::chrono::milliseconds delay) = 0;
  // Written before returning (the program is ending).
  virtual RecoveryFailure WriteNow(std::vector<uint8_t> image, const std::string& name) = 0;
  // Nothing is unsaved any more: a pending write is dropped and the files this run keeps go.
  virtual void Discard() = 0;
  // A failed background write not told yet: each run of failures is told once.
  virtual RecoveryFailure TakeFailure() = 0;
  // The recovery file at `path` was opened: it holds the unsaved work of the song named `name`
  // from now on, and goes when that work is saved.
  virtual void Recovered(const std::string& path, const std::string& name) = 0;
};

// The recovery name of the song: the name of its file, or untitled.fnk.
std::string RecoveryName(const Tracker& t);
// What the host has to tell (the sound lost or back) on the message row, without waiting.
void ShowHostNotices(Tracker& t);
// After each command: the recovery file is scheduled when the song has changed and holds
// unsaved work, removed when it no longer does; a failure of the background write is said on
// the message line (once, without waiting for a key).
void KeepUnsavedWork(Tracker& t);
// The program is ending (a quit, a shutdown): unsaved work is written now, or
// the recovery file removed when there is none. A failure is kept in the shell's state.
void KeepUnsavedWorkBeforeExit(Tracker& t);

}  // namespace fennick::shell
