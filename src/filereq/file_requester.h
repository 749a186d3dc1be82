// The file requester: a modal chooser for every load. It asks for a file mask on the message
// line, then shows a framed window (screen columns 20..59, rows 5..19) with a scrolling list of
// the current directory, a path line and a file line, lets the user walk directories and the
// places behind "[DRIVES]", and returns the full path of the chosen file. The screen under it
// is put back when it closes; the machine's current directory stays where the user moved it.
//
// Keys of the list (top = the slot on the first of the 7 list rows, cursor row 0..6):
//   32..128    added in upper case to the typed name, shown on the file line; the highlight
//              goes to the first entry that is the typed name or sorts after it. A typed name
//              that holds a "/" or begins with "~" is a path instead: it keeps its case, the
//              highlight stays, and Enter goes to that directory ("~" is the home directory) or
//              chooses that file; a path that leads nowhere is said on the file line with a beep
//   Backspace  the typed name loses its last character; the highlight follows it
//   Home, End  the highlight to the first or the last entry
//   `previewKey`  (when the caller gives one) the highlighted file is handed to its preview
//   Down, PgDn, Up, PgUp  the highlight walks to the middle row, then the list scrolls under
//              it; at either end the highlight walks on to the first or last row
//   F3         a new mask, then the directory read again from its top
//   Enter      on "[DRIVES]" the places; on a place or a directory that place or directory
//              (the typed name emptied); on a file: done, the result is its full path; beyond
//              the list's end nothing
//   Esc        done, no file chosen
//   every extended key empties the typed name first
// A directory that cannot be read or entered says why on the file line with a beep; the list
// stays as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "filereq/directory_list.h"
#include "platform/machine.h"

namespace fennick::filereq {

// What the requester needs beyond the machine: where "[DRIVES]" leads.
struct RequesterState {
  Places places;
  // The places of the user running the program: $HOME (or none), the machine's start
  // directory, and /media/USER, /run/media/USER and /mnt ($USER, else $LOGNAME).
  static RequesterState ForThisUser(const platform::Dos& dos);
};

class FileRequester {
 public:
  static constexpr int kListRows = 7;
  static constexpr int kMaskWidth = 12;

  FileRequester(platform::Machine& machine, const RequesterState& state, std::string mask);
  // An extended key that hands the highlighted file's full path to `preview` (a sound, say)
  // without leaving the requester.
  void SetPreview(uint8_t previewKey, std::function<void(const std::string&)> preview);
  // Runs the requester. `name` on entry: a name to preselect (may be empty); on return with
  // true, the chosen file's full path.
  bool Run(std::string& name);

  // What the requester shows, for tests: the slot on the first list row, the highlighted row,
  // the list, the typed name and the mask in use.
  int Top() const { return top_; }
  int CursorRow() const { return cursorRow_; }
  const DirList& List() const { return list_; }
  // The highlighted entry's name, or empty when the highlight is beyond the list's end.
  std::string HighlightedName() const;
  // The typed name as the file line shows it: upper case, or as typed when it is a path.
  std::string TypedName() const;
  const std::string& Mask() const { return mask_; }

 private:
  void AskMask(bool insideWindow);
  void DrawWindow();
  void ShowPath();
  void ShowFileLine(const std::string& shown);
  void ShowTypedName();
  void ShowHighlightedName();
  void ShowProblem(int code);
  void DrawRow(int slot, int windowRow, bool highlighted);
  void DrawList();
  void PositionOn(const std::string& typedName);
  bool Enter(std::string& name);
  bool EnterDirectory(const std::string& path);
  bool EnterPath(std::string& name);
  void PreviewHighlighted();
  void Down();
  void PageDown();
  void Up();
  void PageUp();

  platform::Machine& machine_;
  const RequesterState& state_;
  std::string mask_;
  DirList list_;
  int top_ = 1;
  int cursorRow_ = 0;
  std::string typed_;  // code page 437, as typed
  int problem_ = 0;    // a failure to say once the list has been drawn
  std::string problemText_;  // or what to say instead of the failure's reason
  uint8_t previewKey_ = 0;
  std::function<void(const std::string&)> preview_;
};

// One run of the requester on `mask`: true and the full path in `name` when a file was chosen.
bool RequestFile(platform::Machine& machine, const RequesterState& state, const std::string& mask,
                 std::string& name);
// The same with a preview key (FileRequester::SetPreview).
bool RequestFile(platform::Machine& machine, const RequesterState& state, const std::string& mask,
                 std::string& name, uint8_t previewKey, std::function<void(const std::string&)> preview);

}  // namespace fennick::filereq
