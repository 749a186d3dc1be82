// Recovery files on disk, written on a thread of their own.
#include "commands/recovery_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fennick::commands {

namespace fs = std::filesystem;

namespace {

// "song (2).fnk" -> "song.fnk"; any other name stays as it is.
std::string SongNameOf(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  // A dot in first place does not begin an extension, so ".fnk" is all stem. "song (2).fnk" splits
  // into "song (2)" and ".fnk".
  const std::string stem = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  const std::string extension = stem.size() == file.size() ? "" : file.substr(dot);
  if (stem.size() < 4 || stem.back() != ')') return file;
  // The last " (" counts, so "a (1) (2)" loses only its final number. With nothing in front of it
  // the name stays whole, as no song name would be left.
  const size_t open = stem.rfind(" (");
  if (open == std::string::npos || open == 0) return file;
  // For "song (2)" the size is 8 and `open` is 4, so this takes 8 - 4 - 3 = 1 character from
  // position 6: "2".
  const std::string digits = stem.substr(open + 2, stem.size() - open - 3);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return file;
  }
  return stem.substr(0, open) + extension;
}

std::string Join(const std::string& directory, const std::string& file) {
  return directory.empty() || directory.back() == '/' ? directory + file : directory + "/" + file;
}

// The longest file name the file systems the program runs on take, in bytes.
constexpr size_t kNameMax = 255;

// `stem` + `tail`, the stem shortened (at a character boundary, keeping at least one) so that
// the whole fits kNameMax; "" when the tail alone leaves no room.
std::string FittedName(const std::string& stem, const std::string& tail) {
  if (stem.size() + tail.size() <= kNameMax) return stem + tail;
  if (tail.size() >= kNameMax) return {};
  // A tail of 8 bytes such as " (2).fnk" leaves 247 for the stem. The stem is longer than `keep`
  // here, so stem[keep], the first byte cut off, exists; the loop steps back while that byte
  // continues a UTF-8 character.
  size_t keep = kNameMax - tail.size();
  while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;  // not inside a character
  if (keep == 0) return {};
  return stem.substr(0, keep) + tail;
}

// The recovery file's name for the k-th choice: "song.fnk", "song (2).fnk", ... each within
// kNameMax (an extension too long to keep counts as part of the stem).
std::string CandidateName(const std::string& name, int k) {
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  const std::string suffix = k == 1 ? "" : " (" + std::to_string(k) + ")";
  std::string fitted = FittedName(stem, suffix + extension);
  if (fitted.empty()) fitted = FittedName(name, suffix);
  return fitted;
}

std::string ReasonOf(const std::error_code& ec) {
  return platform::DosErrorText(platform::DosCodeFromErrno(ec.value(), true));
}

}  // namespace

// Two locks divide the work: mutex_ guards what the thread is to do, fileMutex_ the files and
// their names. No method holds both at once, so a slow disk never blocks WriteLater, and the two
// cannot deadlock. The thread itself starts with the first WriteLater.
RecoveryFiles::RecoveryFiles(std::string directory, std::chrono::milliseconds retryDelay)
    : directory_(std::move(directory)), retryDelay_(retryDelay) {}

RecoveryFiles::~RecoveryFiles() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that Run cannot miss it between testing the flag and going to sleep.
    // A write in progress is finished before the join returns; a job still waiting for its time is
    // dropped.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string RecoveryFiles::DefaultDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return Join(state, "fennick");
  const char* home = std::getenv("HOME");
  std::string base = home && home[0] ? home : "";
  if (base.empty()) {
    // With HOME unset or empty, the user's entry in the password database supplies the home
    // directory.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0]) base = pw->pw_dir;
  }
  if (base.empty()) return {};
  return Join(Join(base, ".local/state"), "fennick");
}

std::vector<RecoveryFiles::Kept> RecoveryFiles::List(const std::string& directory) {
  std::vector<Kept> kept;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.') continue;  // hidden, or a write in progress
    struct stat st{};
    // stat follows links, so a link to a regular file is listed too. An entry that vanishes during
    // the listing is skipped.
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    kept.push_back(Kept{it->path().string(), file, SongNameOf(file), st.st_mtime});
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.file < b.file;
  });
  return kept;
}

void RecoveryFiles::Recovered(const std::string& path, const std::string& name) {
  std::lock_guard lock(fileMutex_);
  // From now on this run owns that file: later writes for `name` replace it instead of starting a
  // " (2)", and Discard removes it.
  files_[name] = fs::path(path).filename().string();
}

// Called with fileMutex_ held. The first choice for a song is kept until Discard, so its later
// writes go to the same file.
std::string RecoveryFiles::FileFor(const std::string& name) {
  if (auto it = files_.find(name); it != files_.end()) return it->second;
  std::string chosen = CandidateName(name, 1);
  for (int k = 1; k < 1000; ++k) {
    const std::string candidate = CandidateName(name, k);
    // A name given to another song of this run may not be on disk yet, so the disk alone cannot
    // tell whether it is taken.
    const bool ours = std::any_of(files_.begin(), files_.end(), [&](const auto& f) { return f.second == candidate; });
    std::error_code ec;
    if (!ours && !fs::exists(Join(directory_, candidate), ec)) {
      chosen = candidate;
      break;
    }
  }
  files_[name] = chosen;
  return chosen;
}

shell::RecoveryFailure RecoveryFiles::Write(const std::vector<uint8_t>& image, const std::string& name,
                                            uint64_t generation) {
  std::lock_guard lock(fileMutex_);
  // Tested only once fileMutex_ is held: while this write waited for the lock, WriteNow or Discard
  // may have made it out of date.
  if (generation != generation_.load()) return {};
  std::error_code ec;
  // The directory is made at the first write, and closed to other users only when it is made here;
  // one that exists keeps its mode.
  if (!fs::is_directory(directory_, ec)) {
    fs::create_directories(directory_, ec);
    if (ec) return {directory_, ReasonOf(ec)};
    ::chmod(directory_.c_str(), 0700);
  }
  const std::string path = Join(directory_, FileFor(name));
  const int code = dos_.WriteFileSafely(path, image);
  if (code != platform::dos_error::kNone) return {path, platform::DosErrorText(code)};
  return {path, ""};
}

void RecoveryFiles::WriteLater(std::vector<uint8_t> image, const std::string& name, std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    // There is one slot, so a newer image replaces the one waiting and its delay counts from now.
    job_ = Job{std::move(image), name, std::chrono::steady_clock::now() + delay};
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

shell::RecoveryFailure RecoveryFiles::WriteNow(std::vector<uint8_t> image, const std::string& name) {
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    job_.reset();
    // If the thread took its job at generation 4, this makes it 5. A write of that job not yet
    // begun is then dropped, and one already under way finishes first, so this image lands last.
    generation = ++generation_;
  }
  return Write(image, name, generation);
}

void RecoveryFiles::Discard() {
  {
    std::lock_guard lock(mutex_);
    job_.reset();
    ++generation_;
    failing_ = false;
  }
  // Waits for a write in progress, so the file it leaves behind is removed as well.
  std::lock_guard lock(fileMutex_);
  for (const auto& [song, file] : files_) {
    std::error_code ec;
    fs::remove(Join(directory_, file), ec);
  }
  files_.clear();
}

shell::RecoveryFailure RecoveryFiles::TakeFailure() {
  std::lock_guard lock(mutex_);
  // A row of failed tries is one failure here: it is handed out once, and again only after a
  // success or a Discard has ended the row and a new write fails.
  if (!failing_ || failureTold_) return {};
  failureTold_ = true;
  return failure_;
}

void RecoveryFiles::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!job_) {
      wake_.wait(lock);
      continue;
    }
    // After each wake the loop looks at everything afresh, since the job may have been replaced,
    // moved to a later time or withdrawn.
    if (std::chrono::steady_clock::now() < job_->due) {
      wake_.wait_until(lock, job_->due);
      continue;
    }
    Job job = std::move(*job_);
    job_.reset();
    // Read under the same lock that took the job, so any WriteNow or Discard from here on makes
    // the numbers differ.
    const uint64_t generation = generation_.load();
    lock.unlock();
    const shell::RecoveryFailure result = Write(job.image, job.name, generation);
    lock.lock();
    if (!result.Failed()) {
      failing_ = false;
      continue;
    }
    if (!failing_) {
      failing_ = true;
      failureTold_ = false;
      failure_ = result;
    }
    // Tried again later, unless newer work or a discard came meanwhile.
    if (!job_ && generation == generation_.load()) {
      job.due = std::chrono::steady_clock::now() + retryDelay_;
      job_ = std::move(job);
    }
  }
}

}  // namespace fennick::commands
