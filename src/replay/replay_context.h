// What the replay engine works on: the machine, the song and its own state, and the one listener
// the room above hands it for everything playback shows or asks (position, pattern, row, clock,
// spectrum, voice switches, where to stop). The editor's and the shell's aggregates extend this
// one, so one object serves a whole run.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "replay/playback_state.h"
#include "replay/replay_state.h"
#include "song/song.h"

namespace fennick::replay {

// What playback tells the room above, and the two questions it asks it. The engine neither
// reads keys nor draws: the screen in front decides what to show of each call. Every call does
// nothing by default. The sequencer plays its own copy of each pattern; the listener is told
// when that copy changes, so it can show the same cells the chip is hearing.
class PlaybackListener {
 public:
  virtual ~PlaybackListener() = default;
  // Play Song is about to start song position `position`; false stops playback before it, as a
  // stop key after the last row would have.
  virtual bool StartPosition(ReplayContext& /*t*/, uint16_t /*position*/) { return true; }
  // Play Song has moved to song position `position`, which names pattern `pattern`.
  virtual void PositionStarted(uint16_t /*position*/, uint8_t /*pattern*/) {}
  // Pattern `cells` starts to play from `row`.
  virtual void PatternStarted(const song::Pattern& /*cells*/, uint16_t /*row*/) {}
  // A row is about to start, in the state it starts from (replay/playback_state.h); told before
  // RowStarting. Taken only while a listener is set.
  virtual void RowStarts(const PlaybackState& /*state*/) {}
  // A row is about to start; the modal commands read their stop key here (RequestStop).
  virtual void RowStarting(ReplayContext& /*t*/) {}
  // A row has been played to its end; true stops playback there.
  virtual bool StopAfterRow(ReplayContext& /*t*/) { return false; }
  // The row has been played; the view moves on by one row.
  virtual void RowPlayed() {}
  // The play clock has reached a new second (ReplayState's ClockMinutes and ClockSeconds).
  virtual void ClockChanged() {}
  // The spectrum's bars have moved (ReplayState's BarLevel).
  virtual void SpectrumChanged() {}
  // A voice was switched off or on (Alt-1..Alt-9).
  virtual void VoiceSwitched(int /*channel*/) {}
};

struct ReplayContext {
  explicit ReplayContext(platform::Machine& m) : machine(m) {}
  ReplayContext(const ReplayContext&) = delete;
  ReplayContext& operator=(const ReplayContext&) = delete;

  platform::Machine& machine;
  song::Song song;
  ReplayState replay;
  PlaybackListener* listener = nullptr;  // set by the room above; none in a bare engine

  // Shorthands for the machine's parts.
  platform::Console& Con() { return machine.Con(); }
  platform::VideoMemory& Video() { return machine.Video(); }
  platform::Keyboard& Keys() { return machine.Keys(); }
  platform::PortBus& Ports() { return machine.Ports(); }
  platform::Dos& Files() { return machine.Files(); }
};

// A listener put in front of the one a context has (the screen's): it passes every call on, so
// a caller can watch or end playback (a render, a test) without taking the screen's part away.
// A subclass overrides what it needs and calls the base for the rest.
class ListenerInFront : public PlaybackListener {
 public:
  ListenerInFront() = default;
  ListenerInFront(const ListenerInFront&) = delete;
  ListenerInFront& operator=(const ListenerInFront&) = delete;
  ~ListenerInFront() override { TakeAway(); }

  void PutInFront(ReplayContext& t) {
    TakeAway();
    context_ = &t;
    next_ = t.listener;
    t.listener = this;
  }
  void TakeAway() {
    if (context_ && context_->listener == this) context_->listener = next_;
    context_ = nullptr;
    next_ = nullptr;
  }

  bool StartPosition(ReplayContext& t, uint16_t position) override {
    return !next_ || next_->StartPosition(t, position);
  }
  void PositionStarted(uint16_t position, uint8_t pattern) override {
    if (next_) next_->PositionStarted(position, pattern);
  }
  void PatternStarted(const song::Pattern& cells, uint16_t row) override {
    if (next_) next_->PatternStarted(cells, row);
  }
  void RowStarts(const PlaybackState& state) override {
    if (next_) next_->RowStarts(state);
  }
  void RowStarting(ReplayContext& t) override {
    if (next_) next_->RowStarting(t);
  }
  bool StopAfterRow(ReplayContext& t) override { return next_ && next_->StopAfterRow(t); }
  void RowPlayed() override {
    if (next_) next_->RowPlayed();
  }
  void ClockChanged() override {
    if (next_) next_->ClockChanged();
  }
  void SpectrumChanged() override {
    if (next_) next_->SpectrumChanged();
  }
  void VoiceSwitched(int channel) override {
    if (next_) next_->VoiceSwitched(channel);
  }

 private:
  ReplayContext* context_ = nullptr;
  PlaybackListener* next_ = nullptr;
};

}  // namespace fennick::replay
