// The render: the whole program on the headless host, a chip fed from its register writes.
#include "commands/song_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "host/chip_renderer/chip_renderer.h"
#include "host/headless/headless_host.h"
#include "replay/replay_context.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "replay/replay_state.h"
#include "replay/voice.h"
#include "replay/note_spectrum.h"
#include "replay/playback_state.h"
#include "shell/module_load.h"
#include "shell/program.h"
#include "shell/tracker.h"

namespace fennick::commands {

namespace {

// A sink failed: the render ends at once.
struct RenderAborted {
  std::string error;
};

struct PendingWrite {
  platform::PcClock clock;
  uint8_t reg, value;
};

class Render : public replay::ListenerInFront {
 public:
  Render(const RenderOptions& options, RenderSink& sink, const std::function<void(const RenderProgress&)>& progress)
      : options_(options), sink_(sink), progress_(progress) {
    buffer_.resize(8192);
    // Without a pass count a limit alone ends playback; without either, one pass.
    passesWanted_ = options.passes ? std::max(1, *options.passes) : (options.seconds || options.frames) ? 0 : 1;
  }

  void OnWrite(platform::PcClock clock, uint8_t reg, uint8_t value) {
    if (reg >= 0xB0 && reg <= 0xB8 && !(options_.soundingChannels & (1u << (reg - 0xB0)))) {
      value = static_cast<uint8_t>(value & ~0x20);  // an unheard channel never keys on
    }
    if (!begun_) {
      pending_.push_back({clock, reg, value});
      return;
    }
    Deliver(clock, reg, value);
  }

  void Begin() {
    std::string error;
    if (!sink_.Begin(error)) throw RenderAborted{error};
    begun_ = true;
    for (const auto& w : pending_) Deliver(w.clock, w.reg, w.value);
    pending_.clear();
    pending_.shrink_to_fit();
  }

  // Generates chip samples up to (not including) sample `end`.
  void GenerateTo(uint64_t end) {
    if (!options_.chipSound) {
      silentPosition_ = std::max(silentPosition_, end);
      return;
    }
    while (chip_.Position() < end) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), end - chip_.Position()));
      chip_.Generate(buffer_.data(), n);
      std::string error;
      if (!sink_.Samples(buffer_.data(), n, error)) throw RenderAborted{error};
    }
  }

  void StartPlayback(Tracker& t) {
    tracker_ = &t;
    framesAtStart_ = t.machine.InterruptsTaken();
    songLength_ = t.song.SongLength;
  }

  uint64_t Frames() const { return tracker_->machine.InterruptsTaken() - framesAtStart_; }
  uint64_t ChipSamples() const { return options_.chipSound ? chip_.Position() : silentPosition_; }
  int PassesPlayed() const { return passesPlayed_; }
  bool EndedByLimit() const { return endedByLimit_; }
  std::vector<StateAt> TakePassStarts() { return std::move(passStarts_); }
  // The first pass's rows at the places where a pass began.
  std::vector<StateAt> FirstPassRowsAtPassStarts() const {
    std::vector<StateAt> rows;
    for (const StateAt& r : firstPass_) {
      for (const StateAt& p : passStarts_) {
        if (r.state.position == p.state.position && r.state.row == p.state.row) {
          rows.push_back(r);
          break;
        }
      }
    }
    return rows;
  }
  uint16_t ChannelsUsed() const { return channelsUsed_; }

  bool StartPosition(replay::ReplayContext& t, uint16_t position) override {
    const bool newPass = positionsPlayed_ == 0 || (position < played_.size() && played_[position]);
    if (newPass) passStarts_.push_back({t.machine.Clock(), replay::TakePlaybackState(t, position, t.replay.StartRow)});
    if (positionsPlayed_ > 0 && newPass) {
      // The song goes back to a position this pass has played: the pass ends here.
      ++passesPlayed_;
      if (passesWanted_ != 0 && passesPlayed_ >= passesWanted_) {
        RingOut(t);
        return false;
      }
      played_.fill(false);
    }
    if (position < played_.size()) played_[position] = true;
    row_ = t.replay.StartRow;
    ++positionsPlayed_;
    Report();
    return true;
  }

  void RowStarts(const replay::PlaybackState& state) override {
    ListenerInFront::RowStarts(state);
    if (passesPlayed_ == 0) firstPass_.push_back({tracker_->machine.Clock(), state});
  }

  bool StopAfterRow(replay::ReplayContext& t) override {
    NoteChannelsUsed(t);
    ++row_;
    Report();
    if ((options_.frames && Frames() >= *options_.frames) ||
        (options_.seconds &&
         static_cast<double>(t.machine.Clock()) >= *options_.seconds * static_cast<double>(platform::kPcClockHz))) {
      endedByLimit_ = true;
      RingOut(t);
      return true;
    }
    return false;
  }

 private:
  // The tail: every note is released as a key-off would release it, and the voices ring out
  // for tailSeconds of PC time before the final silencing.
  void RingOut(replay::ReplayContext& t) {
    if (options_.tailSeconds <= 0) return;
    const auto tail = static_cast<platform::PcClock>(std::llround(options_.tailSeconds * platform::kPcClockHz));
    const platform::PcClock end = t.machine.Clock() + tail;  // the key-offs are part of the tail
    for (int k = 0; k < song::kChannels; ++k) replay::ReleaseNote(t, k);
    while (t.machine.Clock() < end) t.machine.Idle(end, false);  // each wait ends at an interrupt
  }

  void Deliver(platform::PcClock clock, uint8_t reg, uint8_t value) {
    std::string error;
    if (!sink_.RegisterWrite(clock, reg, value, error)) throw RenderAborted{error};
    if (!options_.chipSound) return;
    while (!chip_.Offer({clock, reg, value})) {
      // The chip's queue is full: produce the sound up to this write, which applies the ones
      // queued before it.
      const uint64_t upTo = std::max<uint64_t>(clock / platform::kPcClocksPerChipSample, chip_.Position() + 1);
      GenerateTo(upTo);
    }
  }

  // The row just played: a channel that is playing and has a note in it is used.
  void NoteChannelsUsed(replay::ReplayContext& t) {
    if (row_ >= song::kRows) return;
    for (int k = 0; k < song::kChannels; ++k) {
      if (t.replay.ChannelEnabled[static_cast<size_t>(k)] == 1 &&
          song::SafeNote(t.replay.PlayedPattern.At(row_, k)) != 0) {
        channelsUsed_ = static_cast<uint16_t>(channelsUsed_ | (1u << k));
      }
    }
  }

  void Report() {
    if (!progress_) return;
    RenderProgress p;
    p.chipSamples = tracker_->machine.Clock() / platform::kPcClocksPerChipSample;
    p.positionsPlayed = positionsPlayed_;
    p.songLength = songLength_;
    p.pass = passesPlayed_ + 1;
    if (options_.frames) {
      p.fraction = static_cast<double>(Frames()) / static_cast<double>(std::max<uint64_t>(1, *options_.frames));
    } else if (options_.seconds) {
      p.fraction = static_cast<double>(tracker_->machine.Clock()) /
                   (*options_.seconds * static_cast<double>(platform::kPcClockHz));
    } else {
      const int playedInPass = static_cast<int>(std::count(played_.begin(), played_.end(), true));
      const double inPass = (std::max(0, playedInPass - 1) + row_ / 64.0) / std::max(1, songLength_);
      p.fraction = (passesPlayed_ + std::min(1.0, inPass)) / std::max(1, passesWanted_);
    }
    // An estimate; it never goes back.
    fraction_ = std::max(fraction_, std::clamp(p.fraction, 0.0, 1.0));
    p.fraction = fraction_;
    progress_(p);
  }

  const RenderOptions& options_;
  RenderSink& sink_;
  const std::function<void(const RenderProgress&)>& progress_;
  host::ChipRenderer chip_;  // the chip and its stamped writes, as the audio thread renders them
  uint64_t silentPosition_ = 0;  // the sound's length when no samples are made
  std::vector<int16_t> buffer_;
  std::vector<PendingWrite> pending_;
  bool begun_ = false;
  Tracker* tracker_ = nullptr;
  uint64_t framesAtStart_ = 0;
  int songLength_ = 1;
  int positionsPlayed_ = 0;
  int passesWanted_ = 1;  // 0: until a limit
  int passesPlayed_ = 0;
  bool endedByLimit_ = false;
  uint16_t row_ = 0;
  std::vector<StateAt> firstPass_;  // every row start of the first pass
  std::vector<StateAt> passStarts_;
  uint16_t channelsUsed_ = 0;
  double fraction_ = 0;
  std::array<bool, 256> played_{};
};

}  // namespace

RenderResult RenderSong(const RenderOptions& options, RenderSink& sink,
                        const std::function<void(const RenderProgress&)>& progress) {
  RenderResult result;
  auto render = std::make_unique<Render>(options, sink, progress);
  host::HeadlessHost host;
  host.SetRecordOplWrites(false);
  host.SetOplListener([&render](platform::PcClock clock, uint8_t reg, uint8_t value) {
    render->OnWrite(clock, reg, value);
  });
  platform::Machine machine(host);
  auto tracker = std::make_unique<Tracker>(machine);
  Tracker& t = *tracker;
  try {
    shell::StartUp(t, shell::StartOptions{false, std::nullopt});
    if (shell::LoadFailure failure; !shell::LoadModuleFile(t, options.songPath, failure, &result.warnings)) {
      result.error = failure.Line();
      return result;
    }
    for (int channel : options.mute) {
      if (channel >= 0 && channel < 9 && t.replay.ChannelEnabled[static_cast<size_t>(channel)] == 1) {
        replay::ToggleVoice(t, channel);
      }
    }
    render->Begin();
    // Play Song starts right after the first interrupt that follows start-up and the load, as if
    // Alt-P had been pressed then.
    machine.WaitForInterrupt();
    render->StartPlayback(t);
    render->PutInFront(t);
    shell::DispatchKey(t, platform::KeyEvent::Extended(platform::key::kAltP));
    render->TakeAway();
    result.endClock = machine.Clock();
    result.frames = render->Frames();
    result.passes = render->PassesPlayed();
    result.endedByLimit = render->EndedByLimit();
    result.firstPassRows = render->FirstPassRowsAtPassStarts();
    result.passStarts = render->TakePassStarts();
    result.channelsUsed = render->ChannelsUsed();
    // The sound covers every PC clock of the run, the last write's sample included.
    render->GenerateTo((result.endClock + platform::kPcClocksPerChipSample - 1) / platform::kPcClocksPerChipSample);
    result.chipSamples = render->ChipSamples();
    result.ok = true;
  } catch (const RenderAborted& e) {
    result.error = e.error;
  } catch (const host::ScriptEnded& e) {
    result.error = options.songPath + ": " + e.what();
  }
  render->TakeAway();
  return result;
}

}  // namespace fennick::commands
