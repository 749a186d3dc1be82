// The DOS file and machine services the program uses, on POSIX. Paths and names are Linux paths
// and names as they are on disk. The current directory belongs to the machine, not to the
// process: every name is resolved against it, so two machines in one process never disturb each
// other. Failures carry the DOS codes the program reports:
//   2 file not found, 3 path not found, 5 access denied, 100 read past end of file,
//   101 disk full (write failed), 152 drive not ready (device failure), 203 no memory,
// and this system's own for what DOS had no word for:
//   240 is a directory (where a file was wanted), 241 no program reads the pipe,
//   242 symbolic link loop (a name whose links never end in a file), 243 name too long.
// The operations return the code (0 = success) and never throw: every caller says the failure
// and goes on.
#pragma once

#include <cstdint>
#include <span>
#include <functional>
#include <string>
#include <vector>

namespace fennick::platform {

namespace dos_error {
constexpr int kNone = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kReadPastEnd = 100;
constexpr int kDiskFull = 101;
constexpr int kDriveNotReady = 152;
constexpr int kNoMemory = 203;
constexpr int kIsDirectory = 240;
constexpr int kNoReader = 241;
constexpr int kLinkLoop = 242;
constexpr int kNameTooLong = 243;
}  // namespace dos_error

// A human-readable reason for a failure code, for messages such as a failed save.
std::string DosErrorText(int code);
// The DOS code for a POSIX errno value.
int DosCodeFromErrno(int err, bool pathPart = false);

// Directory entry attributes.
namespace dos_attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kDirectory = 0x10;
}  // namespace dos_attr

// A directory entry: a regular file or a directory (symbolic links count as what they point
// to; broken links, devices, pipes and sockets are never listed).
struct DirEntry {
  std::string name;
  uint64_t size = 0;  // 0 for a directory
  uint8_t attribute = 0;
  bool sizeKnown = true;  // false: not looked up (see ListDirectory)
};

class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  friend class Dos;
  int fd_ = -1;
};

class Dos {
 public:
  // The machine starts in the process's current directory, or in `startDirectory` (an absolute
  // path, or one relative to the process's directory).
  Dos();
  explicit Dos(const std::string& startDirectory);

  // Untyped files, record size 1. Opening never waits: a pipe that nobody writes reads as empty,
  // and one that nobody reads is refused for writing with 241.
  int CreateFile(const std::string& name, DosFile& file);
  int OpenForReading(const std::string& name, DosFile& file);
  int BlockRead(DosFile& file, void* buffer, size_t count);      // 100 when fewer remain
  int BlockWrite(DosFile& file, const void* buffer, size_t count);  // 101 when not all fit
  int Seek(DosFile& file, uint64_t offset);
  int Close(DosFile& file);

  // A whole file at once, for loaders that check everything before they change anything. At
  // most maxBytes + 1 bytes are read (the caller passes the largest size it accepts; one byte
  // more tells it that the file holds more), and memory is taken as the bytes arrive, never on
  // the size the file claims. A directory is 240; memory running out is 203.
  int ReadWholeFile(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes);
  // The same with a generous fixed limit, for callers that do not pass their own yet.
  static constexpr size_t kDefaultReadLimit = size_t{16} << 20;
  int ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
    return ReadWholeFile(name, kDefaultReadLimit, bytes);
  }
  // Writes a whole file as platform::ReplaceFile does (file_replacement.h): through its links,
  // to a temporary file beside the target renamed onto it only when complete, so a failure never
  // destroys what was there; a device or a pipe is written in place. An existing file that may
  // not be written, or a directory, is 5 (access denied).
  // While the disk works (the write and its syncs), `DiskWait` is handed a test that says when
  // it is done and lets the machine go on meanwhile (the timer interrupt keeps a song playing);
  // without one the call just blocks.
  int WriteFileSafely(const std::string& name, std::span<const uint8_t> bytes);
  using DiskWait = std::function<void(const std::function<bool()>& done)>;
  void SetDiskWait(DiskWait wait) { diskWait_ = std::move(wait); }

  // Every entry of a directory in one pass, in the order the file system gives them, without
  // "." and "..". Names starting with a dot carry 02h (hidden), directories 10h, files whose
  // permission bits do not let this process write them 01h. Fails with the code of a directory
  // that cannot be read. With kKinds, what the directory itself says of a regular file's or a
  // directory's kind is taken as it is, without a look at the file: such files come without
  // their size (sizeKnown false) and without 01h. Links and entries of unknown kind are always
  // looked up. (Looking up each of 100 000 files costs most of a listing.)
  enum class Detail { kFull, kKinds };
  int ListDirectory(const std::string& path, std::vector<DirEntry>& entries,
                    Detail detail = Detail::kFull);
  // The size of a file, for an entry listed without it.
  int FileSize(const std::string& name, uint64_t& size);

  // Directory search with a DOS wildcard mask ('*' and '?', extension matched after the last
  // dot, letters compared without case), sorted by name. Normal files are always found;
  // directories only when `attribute` has 10h (with "..", except at "/"); names starting with
  // a dot only with 02h (hidden).
  bool FindFirst(const std::string& mask, uint8_t attribute, DirEntry& entry);
  bool FindNext(DirEntry& entry);

  // The machine's current directory, absolute, without a final "/" (except "/" itself).
  const std::string& CurrentDirectory() const { return current_; }
  // Where the machine started.
  const std::string& StartDirectory() const { return start_; }
  // Changes the machine's current directory: the path must name a directory that may be
  // entered (3 when it is missing or not a directory, 5 when it may not be entered).
  int ChangeDirectory(const std::string& path);
  bool TryChangeDirectory(const std::string& path) { return ChangeDirectory(path) == 0; }
  // The full path of a name relative to the current directory, "." and ".." folded as text
  // (no link resolution), a final "/" kept. Every service resolves its names this way.
  std::string ExpandName(const std::string& name) const;
  // The BIOS equipment word: bits 7-6 = diskette drives - 1; this machine reports one.
  uint16_t EquipmentWord() const { return 0x0001; }

  static bool MatchMask(const std::string& mask, const std::string& name);

 private:
  DiskWait diskWait_;
  std::string start_;
  std::string current_;
  std::vector<DirEntry> found_;
  size_t foundNext_ = 0;
};

}  // namespace fennick::platform
