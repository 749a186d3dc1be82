// Whole-file writes that follow links, respect a file's permissions and never cost the old file.
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fennick::platform {

namespace {

// As many links as the system itself follows in one name before it calls it a loop.
constexpr int kMaxLinks = 40;

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A link's contents, however long.
int ReadLink(const std::string& path, std::string& contents) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < buffer.size()) {
      contents.assign(buffer.data(), static_cast<size_t>(n));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// While it lives, a write into a pipe whose reader has gone fails with EPIPE instead of raising
// SIGPIPE, whose default action would end the program without putting the terminal back.
class PipeSignalBlock {
 public:
  PipeSignalBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
  }
  ~PipeSignalBlock() {
    if (!blocked_) return;
    // Take the signal our own write raised before the mask goes back, so it is never delivered.
    if (brokenPipe_ && !wasPending_) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalBlock(const PipeSignalBlock&) = delete;
  PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;
  void SawBrokenPipe() { brokenPipe_ = true; }

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool wasPending_ = false;
  bool blocked_ = false;
  bool brokenPipe_ = false;
};

// Six letters or digits for a temporary name, from the system's random source (or the clock,
// should that fail: the name is only tried, never trusted to be free).
std::string RandomTag(unsigned attempt) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[6] = {};
  if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^ attempt;
    for (auto& b : raw) {
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string tag;
  for (unsigned char b : raw) tag += kChars[b % (sizeof kChars - 1)];
  return tag;
}

// Creates a new file beside `target` under a short hidden name, with the usual permissions of a
// new file (the process's umask applies). The descriptor, or -errno.
int CreateTemporary(const std::string& target, std::string& temp) {
  std::string dir = DirectoryOf(target);
  if (dir != "/") dir += '/';
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = dir + ".fennick-" + RandomTag(attempt);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      const int err = errno;
      temp.clear();
      return -err;
    }
  }
  temp.clear();
  return -EEXIST;
}

// Makes a rename in `dir` durable. A file system that cannot sync a directory is taken at its
// word, and so is a directory this process may write but not open.
int SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int err = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  ::close(fd);
  return err;
}

}  // namespace

int ResolveWriteTarget(const std::string& path, std::string& target) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st{};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target = current;  // a missing name: the write creates it (or finds its directory missing)
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = current;
      return 0;
    }
    std::string next;
    if (int err = ReadLink(current, next)) return err;
    if (next.empty()) return ENOENT;
    if (next[0] != '/') {
      const std::string dir = DirectoryOf(current);
      next = (dir == "/" ? "/" : dir + "/") + next;
    }
    current = std::move(next);
  }
  return ELOOP;
}

int WriteAllTo(int fd, const uint8_t* data, size_t count) {
  PipeSignalBlock block;
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) block.SawBrokenPipe();
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

int FileReplacement::Open(const std::string& path) {
  Abandon();
  hadTarget_ = false;
  if (path.empty()) return ENOENT;
  if (int err = ResolveWriteTarget(path, target_)) return err;
  struct stat st{};
  struct stat reached{};
  const bool found = ::stat(target_.c_str(), &st) == 0;
  const int lookup = found ? 0 : errno;
  // A link whose text does not name what the system reaches through it (/dev/stdout and the
  // other links of /proc lead to open files, pipes included) is written where the system leads.
  const bool elsewhere = ::stat(path.c_str(), &reached) == 0 &&
                         (!found || st.st_dev != reached.st_dev || st.st_ino != reached.st_ino);
  if (elsewhere || (found && !S_ISREG(st.st_mode))) {
    if (elsewhere) {
      target_ = path;
      st = reached;
    }
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // A device or a pipe (or an open file behind such a link): written in place. Opening never
    // waits for a reader.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | (S_ISREG(st.st_mode) ? O_TRUNC : 0));
    if (fd < 0) return errno == ENXIO && S_ISFIFO(st.st_mode) ? EPIPE : errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return 0;
  }
  if (found) {
    // Refused as opening it for writing would be (root may; a read-only mount may not).
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    hadTarget_ = true;
    targetMode_ = st.st_mode & 07777;
    targetUser_ = st.st_uid;
    targetGroup_ = st.st_gid;
  } else if (lookup != ENOENT) {
    return lookup;
  }
  if (target_.back() == '/') return ENOENT;
  const int fd = CreateTemporary(target_, temp_);
  if (fd < 0) return -fd;
  fd_ = fd;
  return 0;
}

int FileReplacement::Commit() {
  if (fd_ < 0) return EBADF;
  const int fd = fd_;
  fd_ = -1;
  if (temp_.empty()) {
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
  }
  int err = 0;
  if (hadTarget_) {
    // The new file keeps the old one's owner (where this process may give it) and permissions.
    if (::fchown(fd, targetUser_, targetGroup_) != 0) {
      // Only root may give a file away: the new file is this process's own.
    }
    ::fchmod(fd, static_cast<mode_t>(targetMode_));
  }
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err != 0) {
    Abandon();
    return err;
  }
  temp_.clear();
  return SyncDirectory(DirectoryOf(target_));
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  FileReplacement file;
  if (int err = file.Open(path)) return err;
  if (int err = file.Write(bytes)) return err;
  return file.Commit();
}

}  // namespace fennick::platform
