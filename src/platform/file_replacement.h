// Writing a whole file the way every save and export of the program does it: the name is
// followed through its symbolic links to the file they lead to (the links stay links), a file
// that exists and may not be written is refused as opening it for writing would be, and the new
// contents go to a temporary file beside the target, written and synced, and renamed onto it
// only when complete (the directory is synced after, so the new name survives a power loss). A
// failure at any step leaves the old file as it was. A target that is not a regular file (a
// device, a pipe) is written in place and never replaced, and so is what a link of /proc (such
// as /dev/stdout) leads to: its text names no path, but the system follows it to an open file.
//
// Replacing a file makes a new one: its other hard links keep the old contents. The temporary
// name is short (".fennick-" and six characters), so any name the file system takes can be
// written. Failures are errno values, which each caller puts in its own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fennick::platform {

// The file that writing `path` changes: every symbolic link of the chain followed (a relative
// target is taken from the link's directory) up to a file, a missing name (which a write
// creates) or something else that is not a link. 0, or ELOOP after 40 links, or the errno of a
// look-up that failed for another reason than a missing name.
int ResolveWriteTarget(const std::string& path, std::string& target);

// Writes all of `count` bytes to the descriptor; a pipe whose reader has gone gives EPIPE (no
// SIGPIPE), a write that takes nothing ENOSPC. 0 or an errno value.
int WriteAllTo(int fd, const uint8_t* data, size_t count);

// One replacement: Open, write through Descriptor() or Write, then Commit. Destroyed before
// Commit succeeds, it removes its temporary file.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Resolves `path` and opens what is to be written: EISDIR for a directory, EACCES (or EROFS)
  // for an existing file this process may not write, EPIPE for a pipe that nobody reads, or the
  // errno of creating the temporary file.
  int Open(const std::string& path);
  int Write(std::span<const uint8_t> bytes) { return WriteAllTo(fd_, bytes.data(), bytes.size()); }
  // Syncs and closes the file, renames it onto the target and syncs the directory.
  int Commit();
  // Closes and removes the temporary file (nothing is removed for a file written in place).
  void Abandon();

  int Descriptor() const { return fd_; }
  // The file written: the target the name leads to.
  const std::string& Target() const { return target_; }
  // The temporary file while it exists; empty when the target is written in place.
  const std::string& Temporary() const { return temp_; }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool hadTarget_ = false;
  unsigned targetMode_ = 0;
  unsigned targetUser_ = 0, targetGroup_ = 0;
};

// Open, Write and Commit in one: 0 or the errno of the step that failed.
int ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace fennick::platform
