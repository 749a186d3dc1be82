// DOS file services on POSIX.
#include "platform/dos.h"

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
    default: return "error " + std::to_string(code);
  }
}

int DosCodeFromErrno(int err, bool pathPart) {
  switch (err) {
    case 0: return dos_error::kNone;
    case ENOENT: return pathPart ? dos_error::kPathNotFound : dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST: return dos_error::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kDiskFull;
    case ENOMEM: return dos_error::kNoMemory;
    default: return dos_error::kDriveNotReady;  // EIO, ENXIO, ENODEV and other device failures
  }
}

namespace {

// ENOENT on open means "file not found" when the directory exists, "path not found" otherwise.
int OpenFailure(const std::string& name, int err) {
  if (err != ENOENT) return DosCodeFromErrno(err);
  std::string dir = ".";
  auto slash = name.find_last_of('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos_error::kPathNotFound;
  return dos_error::kFileNotFound;
}

int WriteAll(int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeFromErrno(errno);
    }
    if (n == 0) return dos_error::kDiskFull;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return dos_error::kNone;
}

bool GlobMatch(const char* mask, const char* name) {
  for (;;) {
    if (*mask == '\0') return *name == '\0';
    if (*mask == '*') {
      while (*mask == '*') ++mask;
      if (*mask == '\0') return true;
      for (const char* n = name;; ++n) {
        if (GlobMatch(mask, n)) return true;
        if (*n == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) !=
                            std::tolower(static_cast<unsigned char>(*name))) {
      return false;
    }
    ++mask;
    ++name;
  }
}

}  // namespace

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

int Dos::CreateFile(const std::string& name, DosFile& file) {
  if (name.empty()) return dos_error::kFileNotFound;
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return OpenFailure(name, errno);
  file = DosFile();
  file.fd_ = fd;
  return dos_error::kNone;
}

int Dos::OpenForReading(const std::string& name, DosFile& file) {
  if (name.empty()) return dos_error::kFileNotFound;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenFailure(name, errno);
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return dos_error::kAccessDenied;
  }
  file = DosFile();
  file.fd_ = fd;
  return dos_error::kNone;
}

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

int Dos::Seek(DosFile& file, uint64_t offset) {
  if (::lseek(file.fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return DosCodeFromErrno(errno);
  return dos_error::kNone;
}

int Dos::Close(DosFile& file) {
  if (file.fd_ < 0) return dos_error::kNone;
  int fd = file.fd_;
  file.fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return DosCodeFromErrno(errno);
  return dos_error::kNone;
}

int Dos::ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  DosFile file;
  if (int code = OpenForReading(name, file)) return code;
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(file.fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeFromErrno(errno);
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  bytes = std::move(data);
  return Close(file);
}

int Dos::WriteFileSafely(const std::string& name, std::span<const uint8_t> bytes) {
  if (name.empty()) return dos_error::kFileNotFound;
  struct stat st{};
  bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return dos_error::kAccessDenied;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: written in place, never replaced by a file.
    int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return OpenFailure(name, errno);
    int code = WriteAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && code == 0 && errno != EINTR) code = DosCodeFromErrno(errno);
    return code;
  }
  std::string dir = ".";
  std::string base = name;
  auto slash = name.find_last_of('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : name.substr(0, slash);
    base = name.substr(slash + 1);
  }
  if (base.empty()) return dos_error::kPathNotFound;
  std::string temp = (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".XXXXXX";
  std::vector<char> tempName(temp.begin(), temp.end());
  tempName.push_back('\0');
  int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
  if (fd < 0) return OpenFailure(name, errno);
  // Keep the permissions of the file being replaced, or the usual ones for a new file.
  mode_t mode = 0666;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  int code = WriteAll(fd, bytes.data(), bytes.size());
  if (code == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    code = DosCodeFromErrno(errno);
  }
  if (::close(fd) != 0 && code == 0 && errno != EINTR) code = DosCodeFromErrno(errno);
  if (code == 0 && ::rename(tempName.data(), name.c_str()) != 0) code = DosCodeFromErrno(errno);
  if (code != 0) ::unlink(tempName.data());
  return code;
}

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
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  char resolved[PATH_MAX];
  bool isRoot = ::realpath(dir.c_str(), resolved) != nullptr && std::strcmp(resolved, "/") == 0;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    if (name == ".." && isRoot) continue;
    struct stat st{};
    std::string full = (dir == "/" ? "/" : dir + "/") + name;
    if (::stat(full.c_str(), &st) != 0) continue;
    DirEntry out;
    out.name = name;
    bool isDir = S_ISDIR(st.st_mode);
    if (isDir) out.attribute |= dos_attr::kDirectory;
    if (name != ".." && name[0] == '.') out.attribute |= dos_attr::kHidden;
    if (::access(full.c_str(), W_OK) != 0) out.attribute |= dos_attr::kReadOnly;
    out.size = isDir ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    if (isDir && !(attribute & dos_attr::kDirectory)) continue;
    if ((out.attribute & dos_attr::kHidden) && !(attribute & dos_attr::kHidden)) continue;
    if (name != ".." && !MatchMask(pattern, name)) continue;
    if (name == ".." && !isDir) continue;
    found_.push_back(std::move(out));
  }
  ::closedir(d);
  std::sort(found_.begin(), found_.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return FindNext(entry);
}

bool Dos::FindNext(DirEntry& entry) {
  if (foundNext_ >= found_.size()) return false;
  entry = found_[foundNext_++];
  return true;
}

std::string Dos::CurrentDirectory() const {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

int Dos::ChangeDirectory(const std::string& path) {
  if (path.empty()) return dos_error::kPathNotFound;
  if (::chdir(path.c_str()) != 0) return DosCodeFromErrno(errno, true);
  return dos_error::kNone;
}

std::string Dos::ExpandName(const std::string& name) const {
  std::string path = !name.empty() && name[0] == '/' ? name : CurrentDirectory() + "/" + name;
  // Fold "." and ".." textually, as DOS does with a name it expands.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  if (out.empty()) out = "/";
  if (!name.empty() && name.back() == '/' && out != "/") out += "/";
  return out;
}

}  // namespace fennick::platform
