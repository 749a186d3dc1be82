// The render: the whole program on the headless host, a chip fed from its register writes.
#include "commands/song_render.h"

#include <algorithm>
#include <array>
#include <memory>

#include "host/audio/chip_renderer.h"
#include "host/headless/headless_host.h"
#include "replay/replay_context.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "replay/replay_state.h"
#include "replay/note_spectrum.h"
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

class Render : public replay::PlaybackObserver {
 public:
  Render(const RenderOptions& options, RenderSink& sink, const std::function<void(const RenderProgress&)>& progress)
      : options_(options), sink_(sink), progress_(progress) {
    buffer_.resize(8192);
  }

  void OnWrite(platform::PcClock clock, uint8_t reg, uint8_t value) {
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
  uint64_t ChipSamples() const { return chip_.Position(); }

  bool StartPosition(replay::ReplayContext&, uint16_t position) override {
    // The song ends where it would start a position it has already played: the wrap to the
    // restart position, or a jump back.
    if (position < played_.size()) {
      if (played_[position]) return false;
      played_[position] = true;
    }
    ++positionsPlayed_;
    Report();
    return true;
  }

  bool StopAfterRow(replay::ReplayContext& t) override {
    Report();
    if (options_.frames && Frames() >= *options_.frames) return true;
    if (options_.seconds &&
        static_cast<double>(t.machine.Clock()) >= *options_.seconds * static_cast<double>(platform::kPcClockHz)) {
      return true;
    }
    return false;
  }

 private:
  void Deliver(platform::PcClock clock, uint8_t reg, uint8_t value) {
    std::string error;
    if (!sink_.RegisterWrite(clock / platform::kPcClocksPerChipSample + 1, reg, value, error)) {
      throw RenderAborted{error};
    }
    while (!chip_.Offer({clock, reg, value})) {
      // The chip's queue is full: produce the sound up to this write, which applies the ones
      // queued before it.
      const uint64_t upTo = std::max<uint64_t>(clock / platform::kPcClocksPerChipSample, chip_.Position() + 1);
      GenerateTo(upTo);
    }
  }

  void Report() {
    if (!progress_) return;
    RenderProgress p;
    p.chipSamples = tracker_->machine.Clock() / platform::kPcClocksPerChipSample;
    p.positionsPlayed = positionsPlayed_;
    p.songLength = songLength_;
    if (options_.frames) {
      p.fraction = static_cast<double>(Frames()) / static_cast<double>(std::max<uint64_t>(1, *options_.frames));
    } else if (options_.seconds) {
      p.fraction = static_cast<double>(tracker_->machine.Clock()) /
                   (*options_.seconds * static_cast<double>(platform::kPcClockHz));
    } else {
      const double row = tracker_->editor.CursorRow / 64.0;
      p.fraction = (std::max(0, positionsPlayed_ - 1) + row) / std::max(1, songLength_);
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
  std::vector<int16_t> buffer_;
  std::vector<PendingWrite> pending_;
  bool begun_ = false;
  Tracker* tracker_ = nullptr;
  uint64_t framesAtStart_ = 0;
  int songLength_ = 1;
  int positionsPlayed_ = 0;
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
    if (!shell::LoadModuleFile(t, options.songPath, result.error, &result.warnings)) return result;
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
    t.replay.Observer = render.get();
    shell::DispatchKey(t, platform::KeyEvent::Extended(platform::key::kAltP));
    t.replay.Observer = nullptr;
    result.endClock = machine.Clock();
    result.frames = render->Frames();
    // The sound covers every PC clock of the run, the last write's sample included.
    render->GenerateTo((result.endClock + platform::kPcClocksPerChipSample - 1) / platform::kPcClocksPerChipSample);
    result.chipSamples = render->ChipSamples();
    result.ok = true;
  } catch (const RenderAborted& e) {
    result.error = e.error;
  } catch (const platform::FatalError& e) {
    result.error = options.songPath + ": Runtime error " + std::to_string(e.code) + " at " + e.location;
  } catch (const host::ScriptEnded& e) {
    result.error = options.songPath + ": " + e.what();
  }
  t.replay.Observer = nullptr;
  return result;
}

}  // namespace fennick::commands
