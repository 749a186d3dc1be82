// The recovery files of unsaved work, in $XDG_STATE_HOME/fennick (by default
// ~/.local/state/fennick): one module file per song, named after the file the song came from
// ("untitled.fnk" for a song without one). A name that another run's kept work already has gets
// " (2)", " (3)" ... before its extension, so one run never overwrites what an earlier one kept.
//
// Writes happen on a thread of the store's own, each to a temporary file renamed over the
// recovery file when complete. WriteLater only hands the bytes over; a write that fails is said
// once (TakeFailure) and tried again after the retry delay until one succeeds or newer work
// replaces it. WriteNow and Discard wait for a write in progress, so nothing written before
// them can land after them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "shell/autosave.h"

namespace fennick::commands {

class RecoveryFiles final : public shell::RecoveryStore {
 public:
  explicit RecoveryFiles(std::string directory, std::chrono::milliseconds retryDelay = shell::kAutosaveDelay);
  ~RecoveryFiles() override;
  RecoveryFiles(const RecoveryFiles&) = delete;
  RecoveryFiles& operator=(const RecoveryFiles&) = delete;

  // $XDG_STATE_HOME/fennick when that is an absolute path, else ~/.local/state/fennick; "" when
  // there is no home directory either.
  static std::string DefaultDirectory();

  struct Kept {
    std::string path;      // the recovery file
    std::string file;      // its name in the directory
    std::string songName;  // the name of the song's file it holds ("song.fnk" for "song (2).fnk")
    std::time_t modified = 0;
  };
  // The recovery files in `directory`, the newest first (none when it does not exist).
  static std::vector<Kept> List(const std::string& directory);

  void WriteLater(std::vector<uint8_t> image, const std::string& name, std::chrono::milliseconds delay) override;
  shell::RecoveryFailure WriteNow(std::vector<uint8_t> image, const std::string& name) override;
  void Discard() override;
  shell::RecoveryFailure TakeFailure() override;
  void Recovered(const std::string& path, const std::string& name) override;

  const std::string& Directory() const { return directory_; }

 private:
  struct Job {
    std::vector<uint8_t> image;
    std::string name;
    std::chrono::steady_clock::time_point due;
  };

  void Run();
  // One write, unless work newer than `generation` came meanwhile. Under fileMutex_.
  shell::RecoveryFailure Write(const std::vector<uint8_t>& image, const std::string& name, uint64_t generation);
  std::string FileFor(const std::string& name);

  const std::string directory_;
  const std::chrono::milliseconds retryDelay_;

  std::mutex mutex_;  // the job, the failure and the thread's flags
  std::condition_variable wake_;
  std::optional<Job> job_;
  bool stop_ = false;
  bool failing_ = false;
  bool failureTold_ = true;
  shell::RecoveryFailure failure_;
  std::thread thread_;

  // Raised by WriteNow and Discard: a write taken before them is dropped.
  std::atomic<uint64_t> generation_{0};

  std::mutex fileMutex_;  // one write or removal at a time; the files this run owns
  std::map<std::string, std::string> files_;  // song name -> recovery file name
  platform::Dos dos_;
};

}  // namespace fennick::commands
