// The requester's list: either the current directory ("[DRIVES]" in slot 1, then "." and "..",
// then the subdirectories and the files matching the mask, sorted by name) or the list of
// places ("/", the home directory, the directory the program started in, the examples, mounted
// media).
//
// Names are Linux names as they are on disk (any bytes, any length). They sort by their upper-
// case form first and byte by byte after that, so "SONG.FNK" and "song.fnk" sit side by side
// and DOS-style names keep their usual order; the typed-name search compares the same way.
// Hidden entries (a name starting with ".") are not listed; "." and ".." are added at the top,
// except in "/". Directories are listed whatever their permissions. There is no limit on the
// number of entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace fennick::filereq {

// The kind of a list entry, in its attribute byte.
namespace kind {
constexpr uint8_t kDirectory = 0x10;  // exactly; files carry anything else
constexpr uint8_t kDrives = 0xF0;     // the "[DRIVES]" entry
constexpr uint8_t kPlace = 0xFF;      // a place of the drive list (shown as "<DEVICE>")
}  // namespace kind

inline constexpr std::string_view kDrivesName = "[DRIVES]";

struct DirEntry {
  std::string name;   // a name in the directory, "[DRIVES]", or the full path of a place
  uint64_t size = 0;  // the file's size (once known); 0 for everything else
  uint8_t attribute = 0;
  bool sizeKnown = true;
  bool IsDirectory() const { return attribute == kind::kDirectory; }
  bool IsDrives() const { return attribute == kind::kDrives; }
  bool IsPlace() const { return attribute == kind::kPlace; }
  bool IsFile() const { return !IsDirectory() && !IsDrives() && !IsPlace(); }
};

// Slots are numbered from 1, as the requester counts them: slot s is entries[s - 1].
struct DirList {
  std::vector<DirEntry> entries;
  int Count() const { return static_cast<int>(entries.size()); }
  const DirEntry& Slot(int slot) const { return entries[static_cast<size_t>(slot - 1)]; }
  DirEntry& Slot(int slot) { return entries[static_cast<size_t>(slot - 1)]; }
};

// Where "[DRIVES]" leads. Empty entries are left out.
struct Places {
  std::string homeDirectory;
  std::string startDirectory;
  // Folders whose subfolders are mounted media (/media/USER, /run/media/USER, /mnt).
  std::vector<std::string> mediaFolders;
  std::string examplesDirectory;  // the program's example songs, template and instruments
};

// The size of a file entry of the current directory. A directory is read without looking at
// each file (a long listing would spend most of its time there); the size of a file is looked
// up the first time it is wanted, and kept. Empty when the file cannot be looked up.
std::optional<uint64_t> EntrySize(platform::Dos& dos, DirEntry& entry);

// Negative, zero or positive as a sorts before, with or after b.
int CompareNames(std::string_view a, std::string_view b);

// Replaces the list with the current directory: "[DRIVES]", then the directories and the files
// matching `mask`, sorted, then "." and "..". A directory that cannot be read leaves the list
// as it was and gives the failure's code.
int ReadDirectory(platform::Dos& dos, const std::string& mask, DirList& list);
// Sorts slots lo..hi by name.
void SortEntries(DirList& list, int lo, int hi);
// Puts "." and ".." into slots 2 and 3 unless slot 2 holds "." already or the current
// directory is "/".
void AddDotEntries(const platform::Dos& dos, DirList& list);
// Replaces the list with the places: "/", the home directory, the start directory, the examples,
// then every folder in each media folder, each once.
void BuildDriveList(platform::Dos& dos, const Places& places, DirList& list);

struct Located {
  int slot = 2;
  bool found = false;
};
// The slot where `name` is or would be: from slot 2, forward while the slot is below the count
// and its name sorts before `name`; found when the names are equal.
Located LocateName(const DirList& list, std::string_view name);

}  // namespace fennick::filereq
