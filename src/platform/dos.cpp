// DOS file services on POSIX, with the machine's own current directory.
#include "platform/dos.h"

#include <atomic>
#include <thread>

#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string_view>

namespace fennick::platform {

std::string DosErrorText(int code) {
  switch (code) {
    case dos_error::kNone: return "no error";
    case dos_error::kFileNotFound: return "file not found";
    case dos_error::kPathNotFound: return "path not found";
    case dos_error::kAccessDenied: return "access denied";
    case dos_error::kReadPastEnd: return "file is too short";
    case dos_error::kDiskFull: return "disk full";
    case dos_error::kDriveNotReady: return "device not ready";
    case dos_error::kNoMemory: return "not enough memory";
    case dos_error::kIsDirectory: return "is a directory";
    case dos_error::kNoReader: return "no program reads from this pipe";
    case dos_error::kLinkLoop: return "symbolic link loop";
    case dos_error::kNameTooLong: return "name too long";
    default: return "error " + std::to_string(code);
  }
}

// ENOENT alone depends on pathPart: callers pass true where a missing name should read as a
// missing path rather than a missing file.
int DosCodeFromErrno(int err, bool pathPart) {
  switch (err) {
    case 0: return dos_error::kNone;
    case ENOENT: return pathPart ? dos_error::kPathNotFound : dos_error::kFileNotFound;
    case ENOTDIR: return dos_error::kPathNotFound;
    case ENAMETOOLONG: return dos_error::kNameTooLong;
    case ELOOP: return dos_error::kLinkLoop;
    case EISDIR: return dos_error::kIsDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EEXIST: return dos_error::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kDiskFull;
    case ENOMEM: return dos_error::kNoMemory;
    case EPIPE: return dos_error::kNoReader;
    default: return dos_error::kDriveNotReady;  // EIO, ENXIO, ENODEV and other device failures
  }
}

namespace {

std::string ProcessDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// The directory part of an absolute path ("/" for a name in the root).
std::string DirectoryOf(const std::string& path) {
  // "/a/b" gives "/a" and "/a" gives "/"; with a trailing slash, "/a/b/" gives "/a/b".
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// ENOENT on open means "file not found" when the directory exists, "path not found" otherwise.
int OpenFailure(const std::string& path, int err) {
  // Only ENOENT is ambiguous, so the extra stat of the parent directory is spent on that case
  // alone.
  if (err != ENOENT) return DosCodeFromErrno(err);
  struct stat st{};
  if (::stat(DirectoryOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return dos_error::kPathNotFound;
  }
  return dos_error::kFileNotFound;
}

// Opens without waiting, then lets reads and writes wait as usual. Opening a pipe for writing
// waits for a reader (and one for reading waits for a writer); without O_NONBLOCK a save onto a
// pipe that nobody reads would hang the program. Returns the descriptor or -(DOS code).
int OpenNoWait(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved first, because the stat below may overwrite errno.
    const int err = errno;
    struct stat st{};
    // A pipe without a reader fails with ENXIO, but so can a device node; the file type tells them
    // apart.
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      return -dos_error::kNoReader;
    }
    return -OpenFailure(path, err);
  }
  int status = ::fcntl(fd, F_GETFL);
  // Without this, a read from an empty pipe would fail with EAGAIN instead of waiting for data.
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

int WriteAll(int fd, const uint8_t* data, size_t count) {
  return DosCodeFromErrno(WriteAllTo(fd, data, count));
}

// Who this process writes as, to tell read-only files from the permission bits without a
// system call per entry (access() for each of 100 000 files costs a quarter of a listing).
struct Writer {
  uid_t user;
  std::vector<gid_t> groups;
  static Writer OfThisProcess() {
    Writer w{::geteuid(), {::getegid()}};
    // With size 0, getgroups only returns the number of groups, which sizes the buffer for the
    // second call.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
      std::vector<gid_t> more(static_cast<size_t>(n));
      const int got = ::getgroups(n, more.data());
      if (got > 0) w.groups.insert(w.groups.end(), more.begin(), more.begin() + got);
    }
    return w;
  }
  // The first class that fits decides alone, as in the kernel's own check of the mode bits: with
  // mode 0464 the owner may not write, even when the file's group, which may, is one of the
  // owner's groups.
  bool MayWrite(const struct stat& st) const {
    if (user == 0) return true;
    if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0;
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
  }
};

// Matches the whole name without regard to case; `?` stands for one character and `*` for any run,
// also an empty one. A star tries each remaining tail of the name by recursion: for "a*c" and
// "abc" it tries "bc", which fails, then "c", which matches.
bool GlobMatch(const char* mask, const char* name) {
  for (;;) {
    if (*mask == '\0') return *name == '\0';
    if (*mask == '*') {
      while (*mask == '*') ++mask;
      if (*mask == '\0') return true;
      // The terminating zero is tried too, since the rest of the mask may match an empty tail.
      for (const char* n = name;; ++n) {
        if (GlobMatch(mask, n)) return true;
        if (*n == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    // tolower is undefined for negative values other than EOF, which a signed char gives for bytes
    // from 0x80 on; hence the casts.
    if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) !=
                            std::tolower(static_cast<unsigned char>(*name))) {
      return false;
    }
    ++mask;
    ++name;
  }
}

}  // namespace

Dos::Dos() : Dos(ProcessDirectory()) {}

// current_ must hold an absolute path before the body runs, because ExpandName puts it in front of
// a relative startDirectory.
Dos::Dos(const std::string& startDirectory) : current_(ProcessDirectory()) {
  current_ = ExpandName(startDirectory);
  // ExpandName keeps a trailing slash; current_ is stored without one, except for the root.
  if (current_.size() > 1 && current_.back() == '/') current_.pop_back();
  start_ = current_;
}

// The descriptor has one owner: the old one is closed, the new one taken over, and the source is
// left with -1 so that its destructor closes nothing.
DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd_ >= 0) ::close(fd_);
}

// An existing file is emptied as soon as it is opened. The empty name is turned away first because
// ExpandName would make it the current directory.
int Dos::CreateFile(const std::string& name, DosFile& file) {
  if (name.empty()) return dos_error::kFileNotFound;
  int fd = OpenNoWait(ExpandName(name), O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return -fd;
  // Assigning a blank DosFile closes whatever the caller's object still held. This comes after the
  // open, so a failed open leaves that object as it was.
  file = DosFile();
  file.fd_ = fd;
  return dos_error::kNone;
}

int Dos::OpenForReading(const std::string& name, DosFile& file) {
  if (name.empty()) return dos_error::kFileNotFound;
  int fd = OpenNoWait(ExpandName(name), O_RDONLY);
  if (fd < 0) return -fd;
  struct stat st{};
  // Opening a directory read-only succeeds on POSIX, so the refusal has to be made here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return dos_error::kIsDirectory;
  }
  file = DosFile();
  file.fd_ = fd;
  return dos_error::kNone;
}

// Reads exactly `count` bytes, going round again after short reads, which pipes often give. When
// the file ends early the result is kReadPastEnd, and the bytes that did arrive are already in the
// buffer.
int Dos::BlockRead(DosFile& file, void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = ::read(file.fd_, out, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeFromErrno(errno);
    }
    if (n == 0) return dos_error::kReadPastEnd;
    out += n;
    count -= static_cast<size_t>(n);
  }
  return dos_error::kNone;
}

int Dos::BlockWrite(DosFile& file, const void* buffer, size_t count) {
  return WriteAll(file.fd_, static_cast<const uint8_t*>(buffer), count);
}

// An offset past the end is accepted; a BlockRead there then reports kReadPastEnd. A pipe cannot
// seek and ends up as kDriveNotReady.
int Dos::Seek(DosFile& file, uint64_t offset) {
  if (::lseek(file.fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return DosCodeFromErrno(errno);
  return dos_error::kNone;
}

int Dos::Close(DosFile& file) {
  if (file.fd_ < 0) return dos_error::kNone;
  int fd = file.fd_;
  // Cleared before the close, so that even after a failure the destructor does not close the same
  // number again, which might by then belong to another file.
  file.fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return DosCodeFromErrno(errno);
  return dos_error::kNone;
}

int Dos::ReadWholeFile(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  DosFile file;
  if (int code = OpenForReading(name, file)) return code;
  // One byte beyond maxBytes is let in so that the caller can tell a file that is too long from
  // one that just fits: with maxBytes 100, a result of 101 bytes means too long. The comparison
  // keeps the + 1 from wrapping to 0.
  const size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : SIZE_MAX;
  constexpr size_t kChunk = 64 * 1024;
  std::vector<uint8_t> data;
  try {
    size_t filled = 0;
    while (filled < limit) {
      // The buffer grows with what has arrived (doubling, so a long read costs few copies), not
      // with what the file says it holds: a device or a lying file system gets no say.
      if (filled == data.size()) data.resize(std::min(limit, std::max(kChunk, 2 * data.size())));
      ssize_t n = ::read(file.fd_, data.data() + filled, data.size() - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        return DosCodeFromErrno(errno);
      }
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    data.resize(filled);
    data.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    return dos_error::kNoMemory;
  } catch (const std::length_error&) {
    return dos_error::kNoMemory;
  }
  // Assigned only once all is read, so a failed open or read leaves the caller's bytes alone.
  bytes = std::move(data);
  return Close(file);
}

// Without a diskWait_ callback the replacement runs on the calling thread. With one it runs on a
// second thread, and the callback gets a function that tells when the work is done.
int Dos::WriteFileSafely(const std::string& typedName, std::span<const uint8_t> bytes) {
  if (typedName.empty()) return dos_error::kFileNotFound;
  const std::string path = ExpandName(typedName);
  int err = 0;
  if (!diskWait_) {
    err = ReplaceFile(path, bytes);
  } else {
    // The file work touches nothing of the machine: it runs beside it while the machine waits.
    std::atomic<bool> done{false};
    std::thread disk([&] {
      err = ReplaceFile(path, bytes);
      done = true;
    });
    try {
      diskWait_([&done] { return done.load(); });
    } catch (...) {
      // The thread uses this function's locals, and destroying a std::thread that is still
      // joinable ends the program, so it is joined before the exception goes on.
      disk.join();
      throw;
    }
    // err is a plain int written by the other thread; it may be read only after this join, also
    // when the callback returns early.
    disk.join();
  }
  // DOS refuses to create a file under a directory's name as it refuses any other denied write.
  if (err == EISDIR) return dos_error::kAccessDenied;
  return DosCodeFromErrno(err, true);
}

// Mask and name are split at their last dots and the halves matched separately: "*.c" takes
// "a.b.c" as "a.b" and "c". "*.*" also takes names without a dot. A mask without a dot is held
// against the whole name, so "read*" matches "readme.txt". A name whose only dot comes first, such
// as ".profile", is all base and has no extension.
bool Dos::MatchMask(const std::string& mask, const std::string& name) {
  auto maskDot = mask.find_last_of('.');
  if (maskDot == std::string::npos) return GlobMatch(mask.c_str(), name.c_str());
  std::string maskBase = mask.substr(0, maskDot);
  std::string maskExt = mask.substr(maskDot + 1);
  if (maskBase == "*" && maskExt == "*") return true;
  auto nameDot = name.find_last_of('.');
  std::string nameBase = nameDot == std::string::npos || nameDot == 0 ? name : name.substr(0, nameDot);
  std::string nameExt = nameDot == std::string::npos || nameDot == 0 ? "" : name.substr(nameDot + 1);
  return GlobMatch(maskBase.c_str(), nameBase.c_str()) && GlobMatch(maskExt.c_str(), nameExt.c_str());
}

// Lists regular files and directories, in the order the system gives them. With Detail::kKinds the
// type stored in the directory saves a stat per entry, at the price of file sizes and the
// read-only attribute; links and unknown types are still looked up.
int Dos::ListDirectory(const std::string& path, std::vector<DirEntry>& entries, Detail detail) {
  const std::string dir = ExpandName(path.empty() ? "." : path);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return DosCodeFromErrno(errno, true);
  const int dfd = ::dirfd(d);
  const Writer writer = Writer::OfThisProcess();
  int code = dos_error::kNone;
  try {
    entries.clear();
    for (;;) {
      // readdir returns null both at the end and on an error; only errno, cleared beforehand,
      // tells which.
      errno = 0;
      dirent* e = ::readdir(d);
      if (e == nullptr) {
        if (errno != 0) code = DosCodeFromErrno(errno, true);
        break;
      }
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      DirEntry out;
      bool isDir = false;
      if (detail == Detail::kKinds && (e->d_type == DT_REG || e->d_type == DT_DIR)) {
        isDir = e->d_type == DT_DIR;
        // A directory's size is reported as 0 and so counts as known; a file's was not looked up
        // here.
        out.sizeKnown = isDir;
      } else if (detail == Detail::kKinds && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) {
        continue;  // a device, a pipe or a socket, as the directory says
      } else {
        struct stat st{};
        // Flag 0 follows symbolic links, so a link is listed as what it points to. The name is
        // resolved against the open directory, with no path to build.
        if (::fstatat(dfd, name, &st, 0) != 0) continue;  // a broken link, or gone meanwhile
        isDir = S_ISDIR(st.st_mode);
        if (!isDir && !S_ISREG(st.st_mode)) continue;
        if (!isDir && !writer.MayWrite(st)) out.attribute |= dos_attr::kReadOnly;
        out.size = isDir ? 0 : static_cast<uint64_t>(st.st_size);
      }
      out.name = name;
      if (isDir) out.attribute |= dos_attr::kDirectory;
      if (name[0] == '.') out.attribute |= dos_attr::kHidden;
      entries.push_back(std::move(out));
    }
  } catch (const std::bad_alloc&) {
    // Caught here so that the directory is still closed below.
    code = dos_error::kNoMemory;
  }
  ::closedir(d);
  // A listing that broke off is not handed out in part.
  if (code != dos_error::kNone) entries.clear();
  return code;
}

int Dos::FileSize(const std::string& name, uint64_t& size) {
  struct stat st{};
  const std::string path = ExpandName(name);
  if (::stat(path.c_str(), &st) != 0) return OpenFailure(path, errno);
  if (S_ISDIR(st.st_mode)) return dos_error::kIsDirectory;
  size = static_cast<uint64_t>(st.st_size);
  return dos_error::kNone;
}

// Takes the whole listing at once, filters and sorts it into found_, and lets FindNext hand it
// out, so later changes on disk do not disturb a running search. Plain files need only match the
// mask; directories and hidden entries also need their bit in `attribute`. A new FindFirst
// discards the previous search.
bool Dos::FindFirst(const std::string& mask, uint8_t attribute, DirEntry& entry) {
  found_.clear();
  foundNext_ = 0;
  std::string dir = ".";
  std::string pattern = mask;
  auto slash = mask.find_last_of('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : mask.substr(0, slash);
    pattern = mask.substr(slash + 1);
  }
  std::vector<DirEntry> all;
  if (ListDirectory(dir, all) != dos_error::kNone) return false;
  const bool wantDirs = (attribute & dos_attr::kDirectory) != 0;
  // ListDirectory leaves out "..", so it is added here, whatever the mask, except in the root,
  // which has no parent.
  if (wantDirs && ExpandName(dir) != "/") found_.push_back({"..", 0, dos_attr::kDirectory});
  for (auto& e : all) {
    if ((e.attribute & dos_attr::kDirectory) && !wantDirs) continue;
    if ((e.attribute & dos_attr::kHidden) && !(attribute & dos_attr::kHidden)) continue;
    if (!MatchMask(pattern, e.name)) continue;
    found_.push_back(std::move(e));
  }
  std::sort(found_.begin(), found_.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return FindNext(entry);
}

bool Dos::FindNext(DirEntry& entry) {
  if (foundNext_ >= found_.size()) return false;
  entry = found_[foundNext_++];
  return true;
}

// Changes only this object's current_; the process's own working directory stays put, so names
// must go through ExpandName before they reach the system.
int Dos::ChangeDirectory(const std::string& path) {
  if (path.empty()) return dos_error::kPathNotFound;
  std::string target = ExpandName(path);
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0) return DosCodeFromErrno(errno, true);
  if (!S_ISDIR(st.st_mode)) return dos_error::kPathNotFound;
  // Search permission is what makes a directory usable as a current one; stat succeeds without it.
  if (::access(target.c_str(), X_OK) != 0) return DosCodeFromErrno(errno, true);
  if (target.size() > 1 && target.back() == '/') target.pop_back();
  // Set last, so any failure above leaves the old directory in force.
  current_ = std::move(target);
  return dos_error::kNone;
}

// Makes an absolute path without touching the disk. With current_ "/home/u", the name "../x//y/"
// is joined to "/home/u/../x//y/" and folded to "/home/x/y/". Symbolic links are not resolved, so
// "link/.." is the directory that holds the link. An empty name gives the current directory.
std::string Dos::ExpandName(const std::string& name) const {
  std::string path;
  if (name.empty() || name[0] != '/') {
    path = current_;
    path += '/';
  }
  path += name;
  // Fold "." and ".." textually, as DOS does with a name it expands.
  std::vector<std::string_view> parts;
  // The parts are views into `path`, which must stay unchanged until `out` has been built.
  const std::string_view text(path);
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find('/', i);
    if (j == std::string_view::npos) j = text.size();
    const std::string_view part = text.substr(i, j - i);
    if (part == "..") {
      // In the root, ".." has nothing to remove and is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  out.reserve(path.size());
  for (const auto& p : parts) {
    out += '/';
    out += p;
  }
  if (out.empty()) out.push_back('/');
  // A trailing slash is kept because the system then insists on a directory; callers that store or
  // compare the path strip it.
  if (!name.empty() && name.back() == '/' && out != "/") out += '/';
  return out;
}

}  // namespace fennick::platform
