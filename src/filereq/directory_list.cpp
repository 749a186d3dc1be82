// Reading, sorting and searching the requester's list.
#include "filereq/directory_list.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fennick::filereq {

namespace {

// Fills the requester's list from the current directory or from the places, and orders and
// searches it. ReadDirectory builds, sorts and then tops its list with the dot entries before
// handing it over, so a failed read leaves the old one standing; BuildDriveList writes the places
// in a fixed order. Sorting and searching share CompareNames, which folds case through this table,
// so a forward scan can stop at the first name that doesn't sort earlier. Sizes may still be
// unknown after a read, and EntrySize fills them in on demand.
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return table;
}();

// The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
unsigned char Folded(char c) { return kFolded[static_cast<unsigned char>(c)]; }

DirEntry DrivesEntry() { return DirEntry{std::string(kDrivesName), 0, kind::kDrives}; }

bool Hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

}  // namespace

std::optional<uint64_t> EntrySize(platform::Dos& dos, DirEntry& entry) {
  if (!entry.IsFile()) return std::nullopt;
  if (!entry.sizeKnown) {
    // A failed lookup leaves sizeKnown false, so a later call asks again.
    if (dos.FileSize(entry.name, entry.size) != platform::dos_error::kNone) return std::nullopt;
    entry.sizeKnown = true;
  }
  return entry.size;
}

int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    // "a" against "B" compares as 65 against 66 and sorts first, although the raw byte 97 is above
    // 66.
    const unsigned char x = Folded(a[i]), y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With the common part equal after folding, the shorter name comes first: "SONG" before "song1".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Reached with names that differ at most in case: "SONG" sorts before "song" since 83 is below
  // 115. Zero therefore means the same bytes.
  return a.compare(b);
}

void SortEntries(DirList& list, int lo, int hi) {
  // Slots lo..hi are inclusive and count from 1, so slots 2..3 become the iterator range from
  // index 1 up to, not including, 3.
  if (lo < 1 || hi > list.Count() || lo >= hi) return;
  std::sort(list.entries.begin() + (lo - 1), list.entries.begin() + hi,
            [](const DirEntry& x, const DirEntry& y) { return CompareNames(x.name, y.name) < 0; });
}

void AddDotEntries(const platform::Dos& dos, DirList& list) {
  if (list.Count() >= 2 && list.Slot(2).name == ".") return;
  if (dos.CurrentDirectory() == "/") return;
  // Index 1 is just after "[DRIVES]"; an empty list gives 0, which keeps the insert in range.
  const size_t at = std::min<size_t>(1, list.entries.size());
  list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(at),
                      {DirEntry{".", 0, kind::kDirectory}, DirEntry{"..", 0, kind::kDirectory}});
}

int ReadDirectory(platform::Dos& dos, const std::string& mask, DirList& list) {
  std::vector<platform::DirEntry> found;
  if (int code = dos.ListDirectory(dos.CurrentDirectory(), found, platform::Dos::Detail::kKinds)) {
    return code;
  }
  DirList read;
  // The three extra places are for "[DRIVES]", "." and "..".
  read.entries.reserve(found.size() + 3);
  read.entries.push_back(DrivesEntry());
  // Every subdirectory whatever the mask, then the files the mask takes.
  for (auto& e : found) {
    if (Hidden(e.name)) continue;
    if (e.attribute & platform::dos_attr::kDirectory) {
      read.entries.push_back(DirEntry{std::move(e.name), 0, kind::kDirectory});
    } else if (platform::Dos::MatchMask(mask, e.name)) {
      read.entries.push_back(DirEntry{std::move(e.name), e.size,
                                      static_cast<uint8_t>(e.attribute & platform::dos_attr::kReadOnly),
                                      e.sizeKnown});
    }
  }
  // Sorted before the dot entries go in: a name such as "!a" sorts ahead of "." and would
  // otherwise rise above it.
  SortEntries(read, 2, read.Count());
  AddDotEntries(dos, read);
  list = std::move(read);
  return platform::dos_error::kNone;
}

void BuildDriveList(platform::Dos& dos, const Places& places, DirList& list) {
  std::vector<std::string> paths{"/"};
  auto add = [&paths](std::string path) {
    // The first mention of a path wins, so a home directory that is also the start directory is
    // listed once.
    if (path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) return;
    paths.push_back(std::move(path));
  };
  add(places.homeDirectory);
  add(places.startDirectory);
  add(places.examplesDirectory);
  for (const auto& folder : places.mediaFolders) {
    std::vector<platform::DirEntry> inside;
    if (folder.empty() || dos.ListDirectory(folder, inside) != platform::dos_error::kNone) continue;
    std::erase_if(inside, [](const platform::DirEntry& e) {
      return Hidden(e.name) || !(e.attribute & platform::dos_attr::kDirectory);
    });
    // Sorted within each media folder, so the folders themselves keep the order given in places.
    std::sort(inside.begin(), inside.end(), [](const auto& x, const auto& y) {
      return CompareNames(x.name, y.name) < 0;
    });
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    for (const auto& e : inside) add(base + e.name);
  }
  list.entries.clear();
  for (auto& path : paths) list.entries.push_back(DirEntry{std::move(path), 0, kind::kPlace});
}

Located LocateName(const DirList& list, std::string_view name) {
  Located at;
  while (at.slot < list.Count() && CompareNames(list.Slot(at.slot).name, name) < 0) ++at.slot;
  // The scan also stops at the last slot, whose name may still sort earlier, hence the equality
  // test. A list of one entry leaves slot at 2, past its end.
  at.found = at.slot <= list.Count() && list.Slot(at.slot).name == name;
  return at;
}

}  // namespace fennick::filereq
