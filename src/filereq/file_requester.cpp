// The file requester's window, list and key loop.
#include "filereq/file_requester.h"

#include <algorithm>
#include <cstdlib>

#include "filereq/shown_text.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "widgets/text_window.h"

namespace fennick::filereq {

namespace {

namespace key = platform::key;
using widgets::DrawBox;
using widgets::FillRect;
using widgets::WriteAt;

// The window, in screen columns and rows, and positions inside it (1-based, window-relative).
constexpr int kWindowLeft = 20, kWindowTop = 5, kWindowRight = 60, kWindowBottom = 20;
// Window column 3 is screen column 22 (20 + 3 - 1), and window row 3 is screen row 7.
constexpr int kFirstListRow = 3, kNameColumn = 3, kKindColumn = 28;
constexpr int kNameWidth = kKindColumn - kNameColumn;  // 25: up to the column before the size
// Covers columns 3..37: 25 for the name, then 10 for the size or kind.
constexpr int kRowWidth = 35;
constexpr int kBarColumn = 39;
constexpr int kFieldColumn = 9, kPathRow = 12, kFileRow = 14, kFieldWidth = 30;
// One less than the field's width, which leaves its last cell, column 38, for the cursor after a
// full line.
constexpr int kFieldText = 29;  // characters shown on the path and file lines
constexpr size_t kMaxTyped = 255;

constexpr int kWhite = 15, kLightGrey = 7, kBlack = 0, kBlue = 1;

// Changes ASCII letters alone; the other code page 437 characters stay as typed.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Typed text that names a path rather than the start of a name in the list.
bool IsPathEntry(const std::string& typed) {
  // "songs/a" and "~" are paths, "song" is a prefix to search for, and so is "a~", since the tilde
  // counts in first position.
  return typed.find('/') != std::string::npos || (!typed.empty() && typed[0] == '~');
}

std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

// What a list row or the file line shows of an entry: a place shows the end of its path (the
// part that tells places apart), everything else the start of its name.
std::string Shown(const DirEntry& e, int width) {
  const std::string text = ScreenText(e.name);
  return e.IsPlace() ? FitKeepingEnd(text, static_cast<size_t>(width))
                     : FitKeepingStart(text, static_cast<size_t>(width));
}

}  // namespace

RequesterState RequesterState::ForThisUser(const platform::Dos& dos) {
  RequesterState state;
  // A relative $HOME is ignored. The home directory then stays empty, which drops it from the
  // places and makes EnterPath refuse "~".
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    state.places.homeDirectory = home;
  }
  state.places.startDirectory = dos.StartDirectory();
  const char* user = std::getenv("USER");
  // With neither variable set, "/mnt" is the one media folder.
  if (!user || !*user) user = std::getenv("LOGNAME");
  if (user && *user) {
    state.places.mediaFolders.push_back(std::string("/media/") + user);
    state.places.mediaFolders.push_back(std::string("/run/media/") + user);
  }
  state.places.mediaFolders.push_back("/mnt");
  return state;
}

// The state is kept by reference and must outlive the requester; the mask is the requester's own
// copy, so edits to it don't reach the caller.
FileRequester::FileRequester(platform::Machine& machine, const RequesterState& state, std::string mask)
    : machine_(machine), state_(state), mask_(std::move(mask)) {}

// A key of 0 means no preview key, as Run tests for it.
void FileRequester::SetPreview(uint8_t previewKey, std::function<void(const std::string&)> preview) {
  previewKey_ = previewKey;
  preview_ = std::move(preview);
}

std::string FileRequester::TypedName() const { return IsPathEntry(typed_) ? typed_ : Upper(typed_); }

std::string FileRequester::HighlightedName() const {
  // The highlight isn't stored as a slot: top_ 5 with cursorRow_ 2 means slot 7. The sum can lie
  // beyond a short list, so users of it check the range.
  const int slot = top_ + cursorRow_;
  return slot >= 1 && slot <= list_.Count() ? list_.Slot(slot).name : std::string();
}

void FileRequester::AskMask(bool insideWindow) {
  auto& con = machine_.Con();
  widgets::SavedRect under;
  // Before the window is up, the box covers the caller's screen and has to be put back. Inside the
  // window nothing is saved, because Run redraws the list after F3.
  if (!insideWindow) under = widgets::SaveRect(machine_.Video(), 4, 4, 36, 8);
  DrawBox(con, 4, 4, 35, 6, kWhite, kBlack);
  WriteAt(con, 5, 5, "Enter filemask:", kLightGrey, kBlack);
  // Enter and Esc both end the edit; the mask as edited is used either way.
  widgets::EditField(con, machine_.Keys(), 21, 5, mask_, kMaskWidth, kWhite, kBlue);
  if (!insideWindow) widgets::RestoreRect(machine_.Video(), under);
}

void FileRequester::DrawWindow() {
  auto& con = machine_.Con();
  DrawBox(con, 1, 1, 40, 15, kWhite, kBlack);
  DrawBox(con, 2, 2, 38, 10, kWhite, kBlack);
  FillRect(con, kFieldColumn, kPathRow, kFieldColumn + kFieldWidth - 1, kPathRow, kLightGrey);
  FillRect(con, kFieldColumn, kFileRow, kFieldColumn + kFieldWidth - 1, kFileRow, kLightGrey);
  WriteAt(con, kFieldColumn, kFileRow, Blanks(kFieldWidth), kBlack, kLightGrey);
  WriteAt(con, 2, kPathRow, "Path:", kLightGrey, kBlack);
  WriteAt(con, 2, kFileRow, "File:", kLightGrey, kBlack);
}

void FileRequester::ShowPath() {
  auto& con = machine_.Con();
  // Blanked first: a shorter path must not leave the tail of the longer one behind.
  FillRect(con, kFieldColumn, kPathRow, kFieldColumn + kFieldWidth - 1, kPathRow, kLightGrey);
  std::string directory = machine_.Files().CurrentDirectory();
  std::string shown = ScreenText(directory);
  if (directory.back() != '/') shown += '/' + mask_;  // "/" shows alone, as a root does
  WriteAt(con, kFieldColumn, kPathRow, FitKeepingEnd(shown, kFieldText), kBlack, kLightGrey);
}

void FileRequester::ShowFileLine(const std::string& shown) {
  auto& con = machine_.Con();
  FillRect(con, kFieldColumn, kFileRow, kFieldColumn + kFieldWidth - 1, kFileRow, kLightGrey);
  // The whole field is blanked first, so a shorter text leaves no tail of the one before.
  WriteAt(con, kFieldColumn, kFileRow, Blanks(kFieldWidth), kBlack, kLightGrey);
  WriteAt(con, kFieldColumn, kFileRow, shown.substr(0, kFieldText), kBlack, kLightGrey);
}

// Cut at the start, so the characters just typed stay visible.
void FileRequester::ShowTypedName() { ShowFileLine(FitKeepingEnd(TypedName(), kFieldText)); }

void FileRequester::ShowHighlightedName() {
  const int slot = top_ + cursorRow_;
  ShowFileLine(slot >= 1 && slot <= list_.Count() ? Shown(list_.Slot(slot), kFieldText) : "");
}

void FileRequester::ShowProblem(int code) {
  // A prepared text wins over the code's own wording. It is used once and cleared, or the next
  // failure would repeat it.
  const std::string text = problemText_.empty() ? "Cannot open: " + platform::DosErrorText(code) : problemText_;
  problemText_.clear();
  ShowFileLine(FitKeepingStart(text, kFieldText));
  machine_.Con().ConsoleWrite('\a');
}

void FileRequester::DrawRow(int slot, int windowRow, bool highlighted) {
  auto& con = machine_.Con();
  const int bg = highlighted ? kBlue : kBlack;
  // Blanked before the range check, so rows past the list's end lose what they showed earlier.
  WriteAt(con, kNameColumn, windowRow, Blanks(kRowWidth), kWhite, bg);
  if (slot < 1 || slot > list_.Count()) return;
  // Not const, because EntrySize stores the size it looks up in the entry.
  DirEntry& e = list_.Slot(slot);
  if (e.IsDirectory()) {
    WriteAt(con, kNameColumn, windowRow, Shown(e, kNameWidth), kLightGrey, bg);
    WriteAt(con, kKindColumn, windowRow, "     <DIR>", kLightGrey, bg);
  } else if (e.IsDrives() || e.IsPlace()) {
    WriteAt(con, kNameColumn, windowRow, Shown(e, kNameWidth), kLightGrey, bg);
    WriteAt(con, kKindColumn, windowRow, "  <DEVICE>", kLightGrey, bg);
  } else {
    WriteAt(con, kNameColumn, windowRow, Shown(e, kNameWidth), kWhite, bg);
    // A file that cannot be looked up any more (removed meanwhile) shows no size.
    const std::optional<uint64_t> bytes = EntrySize(machine_.Files(), e);
    const std::string size = bytes ? SizeText(*bytes) : std::string();
    // Right-aligned in ten columns, as "<DIR>" and "<DEVICE>" are: a size text of four characters
    // gets six blanks in front.
    WriteAt(con, kKindColumn, windowRow, Blanks(10 - static_cast<int>(size.size())) + size, kWhite, bg);
  }
}

void FileRequester::DrawList() {
  // Drawing no more than the visible rows also limits the size lookups to the files on them.
  for (int i = 0; i < kListRows; ++i) DrawRow(top_ + i, kFirstListRow + i, false);
  widgets::ScrollBar(machine_.Con(), kBarColumn, kFirstListRow, kBarColumn,
                     kFirstListRow + kListRows - 1, top_ - 1, list_.Count(), kListRows);
  // The highlighted row is drawn a second time, over its plain version.
  DrawRow(top_ + cursorRow_, kFirstListRow + cursorRow_, true);
}

void FileRequester::PositionOn(const std::string& name) {
  // The name need not exist; the highlight then goes to the slot where it would be.
  const int slot = LocateName(list_, name).slot;
  const int count = list_.Count();
  top_ = slot;
  cursorRow_ = 0;
  // Near the end the last full page is shown instead. With 20 entries, slot 18 gives top_ 14 and
  // cursorRow_ 4, while slot 10 simply becomes the top. A list of one entry gives slot 2, an empty
  // row.
  if (count - kListRows < top_) {
    top_ = std::max(1, count - (kListRows - 1));
    cursorRow_ = slot - top_;
  }
  DrawList();
}

void FileRequester::Down() {
  const int count = list_.Count();
  // With 20 entries the list can scroll until top_ is 14. Before that the highlight walks to row 3
  // and the list then moves under it; from 14 on the highlight walks to row 6.
  if (top_ < count - (kListRows - 1)) {
    if (cursorRow_ < 3) {
      ++cursorRow_;
    } else {
      ++top_;
    }
  } else if (cursorRow_ < kListRows - 1) {
    ++cursorRow_;
  }
  // Needed for lists shorter than the window: with 4 entries, a step to row 4 is pulled back to
  // row 3.
  if (top_ + cursorRow_ > count) cursorRow_ = count - top_;
}

void FileRequester::PageDown() {
  const int count = list_.Count();
  // With 20 entries, top_ 1 moves to 8 and the highlight keeps its row. From 8, which is not below
  // 6, the last page is shown with the highlight on slot 20.
  if (top_ < count - 2 * kListRows) {
    top_ += kListRows;
  } else {
    cursorRow_ = kListRows - 1;
    top_ = std::max(1, count - (kListRows - 1));
  }
  // With 3 entries, row 6 becomes row 2, the last one filled.
  if (top_ + cursorRow_ > count) cursorRow_ = count - top_;
}

void FileRequester::Up() {
  // The mirror of Down: the highlight climbs to row 3, the list scrolls until top_ is 1, and the
  // highlight then walks on to row 0.
  if (top_ > 1) {
    if (cursorRow_ > 3) {
      --cursorRow_;
    } else {
      --top_;
    }
  } else if (cursorRow_ > 0) {
    --cursorRow_;
  }
}

void FileRequester::PageUp() {
  // From top_ 8 a page leads exactly to 1; from 7 or less the highlight goes to slot 1.
  if (top_ > kListRows) {
    top_ -= kListRows;
  } else {
    top_ = 1;
    cursorRow_ = 0;
  }
}

bool FileRequester::EnterDirectory(const std::string& path) {
  auto& dos = machine_.Files();
  const std::string before = dos.CurrentDirectory();
  // The change comes first because ReadDirectory reads whatever directory is current.
  int code = dos.ChangeDirectory(path);
  if (code == platform::dos_error::kNone) {
    code = ReadDirectory(dos, platform::Cp437ToUtf8(mask_), list_);
    // ReadDirectory left list_ as it was, so going back keeps the list and the current directory
    // in step.
    if (code != platform::dos_error::kNone) dos.ChangeDirectory(before);
  }
  if (code != platform::dos_error::kNone) {
    // Both callers ignore the returned value; Run says the problem from this field on its next
    // pass.
    problem_ = code;
    return false;
  }
  top_ = 1;
  cursorRow_ = 0;
  typed_.clear();  // a prefix typed for the old list means nothing in the new one
  ShowPath();
  return true;
}

bool FileRequester::EnterPath(std::string& name) {
  auto& dos = machine_.Files();
  // typed_ is not empty here, since IsPathEntry accepted it, so path[0] exists.
  std::string path = platform::Cp437ToUtf8(typed_);
  // "~/songs" becomes the home directory plus "/songs"; "~bob" is left alone and taken as an
  // ordinary name.
  if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
    if (state_.places.homeDirectory.empty()) {
      problemText_ = "No home directory ($HOME)";
      problem_ = platform::dos_error::kPathNotFound;
      return false;
    }
    path = state_.places.homeDirectory + path.substr(1);
  }
  const std::string shown = typed_;
  const std::string before = dos.CurrentDirectory();
  // Tried as a directory first and, if that fails, as a file.
  const int code = dos.ChangeDirectory(path);
  if (code == platform::dos_error::kNone) {
    // Back first: EnterDirectory goes there again, and back where it was when the new
    // directory cannot be read.
    const std::string entered = dos.CurrentDirectory();
    dos.ChangeDirectory(before);
    EnterDirectory(entered);
    return false;
  }
  uint64_t size = 0;
  // The lookup serves to tell whether there is such a file; the size itself is dropped.
  if (dos.FileSize(path, size) == platform::dos_error::kNone) {
    name = dos.ExpandName(path);
    return true;
  }
  // A refused directory keeps its own reason. Other failures become "Not found" with the text as
  // typed, "~" included.
  problem_ = code == platform::dos_error::kAccessDenied ? code : platform::dos_error::kPathNotFound;
  if (problem_ == platform::dos_error::kPathNotFound) problemText_ = "Not found: " + shown;
  return false;
}

void FileRequester::PreviewHighlighted() {
  const int slot = top_ + cursorRow_;
  // Places, directories and empty rows have nothing to preview, and the key then does nothing.
  if (!preview_ || slot < 1 || slot > list_.Count() || !list_.Slot(slot).IsFile()) return;
  preview_(machine_.Files().ExpandName(list_.Slot(slot).name));
}

bool FileRequester::Enter(std::string& name) {
  if (IsPathEntry(typed_)) return EnterPath(name);
  const int slot = top_ + cursorRow_;
  if (slot < 1 || slot > list_.Count()) return false;  // an empty row beyond the list
  // A copy, because EnterDirectory replaces list_ and a reference into it would dangle.
  const DirEntry entry = list_.Slot(slot);
  if (entry.IsDrives()) {
    // "[DRIVES]" is slot 1, so top_ is 1 and cursorRow_ 0 already, and the highlight lands on "/".
    // The current directory doesn't change.
    BuildDriveList(machine_.Files(), state_.places, list_);
    typed_.clear();
  } else if (entry.IsPlace() || entry.IsDirectory()) {
    EnterDirectory(entry.name);
  } else {
    name = machine_.Files().ExpandName(entry.name);
    return true;
  }
  return false;
}

bool FileRequester::Run(std::string& name) {
  auto& con = machine_.Con();
  auto& video = machine_.Video();
  auto& dos = machine_.Files();
  // The mask box is placed in full-screen coordinates, so the console window has to be the whole
  // screen first.
  con.ConsoleWindow(1, 1, 80, 25);
  AskMask(false);

  // Whatever way the requester is left, the screen under it comes back.
  struct Leave {
    platform::Machine& machine;
    widgets::SavedRect under;
    ~Leave() {
      widgets::RestoreRect(machine.Video(), under);
      machine.Con().ConsoleWindow(1, 1, 80, 25);
      machine.Con().SetTextColour(kLightGrey);
      machine.Con().SetTextBackground(kBlack);
    }
  } leave{machine_, widgets::SaveRect(video, kWindowLeft, kWindowTop, kWindowRight + 1, kWindowBottom + 1)};
  // From here on, console positions count from the window's corner, as the layout constants
  // expect.
  con.ConsoleWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom);

  DrawWindow();
  ShowPath();
  typed_.clear();
  // The mask is edited in code page 437 but matched against names on disk, so it is converted
  // first.
  problem_ = ReadDirectory(dos, platform::Cp437ToUtf8(mask_), list_);
  if (problem_ != platform::dos_error::kNone) {
    // When the first read fails there is no older list to keep. These entries still give the user
    // a way out to the places or the parent directory.
    list_.entries.assign(1, DirEntry{std::string(kDrivesName), 0, kind::kDrives});
    AddDotEntries(dos, list_);
  }
  top_ = 1;
  cursorRow_ = 0;
  DrawList();
  widgets::HideCursor(con);
  // An empty name sorts before all others and so highlights slot 2.
  PositionOn(name);
  ShowHighlightedName();

  for (;;) {
    // Said after the list and file line are drawn, since both would otherwise overwrite it. It
    // stays until a key changes the line.
    if (problem_ != platform::dos_error::kNone) {
      ShowProblem(problem_);
      problem_ = platform::dos_error::kNone;
    }
    // The cursor follows the typed text but stops at column 38 (9 + 29), however long the text
    // grows.
    con.ConsoleGoto(kFieldColumn + static_cast<int>(std::min<size_t>(typed_.size(), kFieldText)), kFileRow);
    const platform::KeyEvent k = platform::PlainArrow(machine_.Keys().ReadKey());
    if (k.IsExtended()) {
      typed_.clear();
      switch (k.scan) {
        case key::kF3: {
          AskMask(true);
          // Also leads from the places back to the current directory, since that is what gets
          // read.
          const int code = ReadDirectory(dos, platform::Cp437ToUtf8(mask_), list_);
          if (code != platform::dos_error::kNone) {
            problem_ = code;
          } else {
            top_ = 1;
            cursorRow_ = 0;
          }
          ShowPath();
          break;
        }
        case key::kHome:
          top_ = 1;
          cursorRow_ = 0;
          break;
        case key::kEnd:
          // With 20 entries this gives top_ 14 and row 6; with 3 entries, top_ 1 and row 2.
          top_ = std::max(1, list_.Count() - (kListRows - 1));
          cursorRow_ = std::max(0, list_.Count() - top_);
          break;
        case key::kDown: Down(); break;
        case key::kPgDn: PageDown(); break;
        case key::kUp: Up(); break;
        case key::kPgUp: PageUp(); break;
        default:
          // Tested last, so a preview key equal to one of the keys above has no effect.
          if (previewKey_ != 0 && k.scan == previewKey_) PreviewHighlighted();
          break;
      }
    } else if (k.ascii >= 32 && k.ascii <= 128) {
      if (typed_.size() < kMaxTyped) typed_ += static_cast<char>(k.ascii);
      ShowTypedName();
      // Upper case is needed for the search: capitals sort before small letters, so "SONG" stops
      // at "SONG" or at "song", whichever comes first.
      if (!IsPathEntry(typed_)) PositionOn(platform::Cp437ToUtf8(Upper(typed_)));
      // Skips the redraw at the loop's end, which would put the highlighted name over the typed
      // one.
      continue;
    } else if (k.ascii == key::kBackspace) {
      if (!typed_.empty()) typed_.pop_back();
      ShowTypedName();
      // Once the text is empty, the highlight returns to slot 2.
      if (!IsPathEntry(typed_)) PositionOn(platform::Cp437ToUtf8(Upper(typed_)));
      widgets::HideCursor(con);
      continue;
    } else if (k.ascii == key::kEsc) {
      return false;
    } else if (k.ascii == key::kEnter) {
      // False keeps the requester open. After a path that wasn't found, typed_ is still there, so
      // Backspace goes on editing it.
      if (Enter(name)) return true;
    }
    DrawList();
    ShowHighlightedName();
  }
}

bool RequestFile(platform::Machine& machine, const RequesterState& state, const std::string& mask,
                 std::string& name) {
  // `name` serves both ways: it preselects an entry and receives the full path. Esc leaves it
  // unchanged.
  FileRequester requester(machine, state, mask);
  return requester.Run(name);
}

bool RequestFile(platform::Machine& machine, const RequesterState& state, const std::string& mask,
                 std::string& name, uint8_t previewKey, std::function<void(const std::string&)> preview) {
  FileRequester requester(machine, state, mask);
  // Set before Run, which doesn't return until the user is done.
  requester.SetPreview(previewKey, std::move(preview));
  return requester.Run(name);
}

}  // namespace fennick::filereq
