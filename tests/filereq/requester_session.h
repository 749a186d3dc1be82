// Runs the file requester on a headless machine over a temporary directory tree: keys go in as
// a script, and every time the requester waits for a key the script does not have yet, the
// session records what it shows (its list state, the screen, the cursor) and types the next
// part of the script.
//
// Key scripts: characters are typed as they are; {Down} {Up} {PgDn} {PgUp} {Home} {End} {F3}
// {F5} {F1} {Left}
// {Enter} {Esc} {BS} name keys, and {Down*4} repeats one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filereq/file_requester.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"

namespace fennick::filereq::testing {

std::vector<platform::KeyEvent> KeyScript(std::string_view script);

// A directory tree that lives as long as the object.
class TempTree {
 public:
  // Under /tmp, or under `base` when it is a directory that can be written.
  explicit TempTree(const char* base = nullptr);
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  const std::string& Root() const { return root_; }
  std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  void File(std::string_view relative, size_t bytes = 0) const;
  void Dir(std::string_view relative) const;

 private:
  std::string root_;
};

// What the requester showed while it waited for a key.
struct Pause {
  int top = 0;
  int cursorRow = 0;
  std::string highlighted;
  std::string typed;
  std::string mask;
  int count = 0;
  std::string currentDirectory;
  platform::VideoMemory screen;
  platform::ScreenCursor cursor;
  int bells = 0;

  // Screen text (code page 437 bytes) of `count` cells from a 1-based column and row.
  std::string Text(int row, int column, int count) const;
  uint8_t Attribute(int row, int column) const { return screen.Get(row - 1, column - 1).attribute; }
  // The list row (0..6) painted in the highlight colours, or -1.
  int HighlightedRow() const;
  // The name column of list row 0..6 (screen columns 22..46).
  std::string RowName(int row) const;
  std::string PathLine() const { return Text(16, 28, 30); }
  // Every cell outside the requester's window as the session put it there.
  bool OutsideWindowUntouched() const;
  std::string FileLine() const { return Text(18, 28, 30); }
};

struct Outcome {
  std::vector<Pause> pauses;  // one after each script part
  std::optional<bool> result;  // how Run returned (nullopt: it was still open at the end)
  std::string name;
  std::string currentDirectory;  // the machine's, after the requester
  bool screenRestored = false;   // every cell as before the requester opened
};

class Session {
 public:
  explicit Session(const std::string& startDirectory);
  // Runs the requester on `mask`. parts[0] is typed first; at each wait a Pause is recorded and
  // the next part typed; after the last part's pause the requester is left with Esc.
  // `between(i)` runs after pause i is recorded, before part i + 1 is typed.
  Outcome Run(const std::string& mask, const std::vector<std::string>& parts,
              const std::function<void(size_t)>& between = {});

  host::HeadlessHost host;
  platform::Machine machine{host};
  RequesterState state;
};

// The screen and cursor as a golden text: text rows, attribute rows by legend letter, cursor.
std::string ScreenImage(const platform::VideoMemory& screen, platform::ScreenCursor cursor);
::testing::AssertionResult MatchesGolden(const Pause& pause, std::string_view name);

}  // namespace fennick::filereq::testing
