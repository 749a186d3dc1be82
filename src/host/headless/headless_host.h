// The headless host: the machine runs in virtual time, keys come from a script, the screen stays
// in video memory and the sound chip's register writes are recorded (and may be passed on to a
// renderer). Tests and renders use it; it never touches a terminal or a sound device.
#pragma once

#include <deque>
#include <mutex>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"

namespace fennick::host {

// Thrown when the program waits for a key and the script has none left, or waits beyond the
// time limit: the scripted run is over.
struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct OplWriteRecord {
  platform::PcClock clock;
  uint8_t reg;
  uint8_t value;
  friend bool operator==(const OplWriteRecord&, const OplWriteRecord&) = default;
};

class HeadlessHost : public platform::Host {
 public:
  // A key that becomes readable at emulated time `at` (0: at once).
  void Type(platform::KeyEvent key, platform::PcClock at = 0);
  void TypeText(std::string_view text);
  size_t KeysLeft() const;
  void SetTimeLimit(platform::PcClock limit) { timeLimit_ = limit; }
  // Called when the program waits for a key and the script has none: returns true once more
  // keys have been typed, false to end the run. Without a handler the run ends at once.
  void SetIdleHandler(std::function<bool()> handler) { idle_ = std::move(handler); }

  // Where register writes go besides the record (a chip renderer, for instance).
  void SetOplListener(std::function<void(platform::PcClock, uint8_t, uint8_t)> listener) {
    listener_ = std::move(listener);
  }
  void SetRecordOplWrites(bool record) { recordOpl_ = record; }
  const std::vector<OplWriteRecord>& OplWrites() const { return oplWrites_; }
  void ClearOplWrites() { oplWrites_.clear(); }
  // Something for the program to tell on its message line, as a real host's sound output would.
  void AddNotice(std::string notice) { notices_.push_back(std::move(notice)); }

  int Bells() const { return bells_; }
  int Presents() const { return presents_; }
  // The room around the screen this host pretends to have (none by default), and the panels the
  // program last gave for it.
  void SetExtraRoomSize(platform::RoomSize size) { room_ = size; }
  platform::RoomSize ExtraRoomSize() const override { return room_; }
  void PresentExtra(const platform::ExtraRoom& room) override { extra_ = room; }
  const platform::ExtraRoom& LastExtra() const { return extra_; }
  uint8_t LastBorder() const { return border_; }

  void Present(const platform::VideoMemory& video, platform::ScreenCursor cursor,
               uint8_t borderColour) override;
  void Bell() override { ++bells_; }
  std::optional<std::string> TakeNotice() override {
    if (notices_.empty()) return std::nullopt;
    std::string next = std::move(notices_.front());
    notices_.erase(notices_.begin());
    return next;
  }
  std::optional<platform::KeyEvent> PollKey(platform::PcClock now) override;
  platform::PcClock WaitUntil(platform::PcClock now, platform::PcClock until,
                              bool wakeOnKey) override;
  void OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value) override;

  // What the program says of its note keys goes to `listener` (a MIDI keyboard under test).
  void SetNoteKeysListener(std::function<void(std::span<const uint8_t>)> listener) {
    noteKeysListener_ = std::move(listener);
  }
  void SetNoteKeys(std::span<const uint8_t> keysByNote) override {
    if (noteKeysListener_) noteKeysListener_(keysByNote);
  }

 private:
  struct ScriptedKey {
    platform::KeyEvent key;
    platform::PcClock at;
  };
  mutable std::mutex keysMutex_;
  std::deque<ScriptedKey> keys_;
  std::function<bool()> idle_;
  platform::PcClock timeLimit_ = platform::kForever;
  std::function<void(platform::PcClock, uint8_t, uint8_t)> listener_;
  std::function<void(std::span<const uint8_t>)> noteKeysListener_;
  bool recordOpl_ = true;
  std::vector<OplWriteRecord> oplWrites_;
  int bells_ = 0;
  platform::RoomSize room_;
  platform::ExtraRoom extra_;
  int presents_ = 0;
  uint8_t border_ = 0;
  std::vector<std::string> notices_;
};

}  // namespace fennick::host
