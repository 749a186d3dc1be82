// The chip with its stream of stamped register writes: each write is handed to the chip at the
// master clock of its data-port output (3 master clocks to a PC clock), in order, and the chip
// applies it at the slot pass the die would take it in. Shared by the real-time audio thread and
// offline renders; it knows nothing of audio devices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "opl2/chip.h"
#include "platform/host.h"

namespace fennick::host {

// A write of the program's data-port output made in PC clock `clock`.
struct StampedWrite {
  platform::PcClock clock = 0;
  uint8_t reg = 0;
  uint8_t value = 0;
  friend bool operator==(const StampedWrite&, const StampedWrite&) = default;
};

class ChipRenderer {
 public:
  // Chip sample n spans PC clocks [24n, 24n + 24); the chip starts in its power-on state at 0.
  uint64_t Position() const { return chip_.SamplePosition(); }
  // The PC clock at which the next sample to be generated begins.
  platform::PcClock Frontier() const { return Position() * platform::kPcClocksPerChipSample; }

  // Hands one write to the chip. False when the chip's queue is full: generate (at least up to
  // the write's sample) and offer it again.
  bool Offer(const StampedWrite& w) { return chip_.Write(3 * w.clock, w.reg, w.value); }

  // Generates `n` samples into `out`. First takes every write `next` yields (a callable
  // `bool(StampedWrite&)` that returns false when it has none left) and places it; a write the
  // chip's queue cannot take yet is kept and offered again as the samples before it are
  // generated, and kept across calls if it still lies beyond the last sample.
  template <typename Source>
  void Render(int16_t* out, size_t n, Source&& next) {
    size_t done = 0;
    for (;;) {
      for (;;) {
        if (!pending_) {
          StampedWrite w;
          if (!next(w)) break;
          pending_ = Place(w);
        }
        if (!Offer(*pending_)) break;
        pending_.reset();
      }
      if (done == n) return;
      size_t step = n - done;
      if (pending_) step = std::min(step, SamplesBefore(*pending_));
      chip_.Generate(out + done, step);
      done += step;
    }
  }

  // Generates `n` samples taking no further writes.
  void Generate(int16_t* out, size_t n) {
    Render(out, n, [](StampedWrite&) { return false; });
  }

  bool HasPendingWrite() const { return pending_.has_value(); }
  const opl2::Chip& Chip() const { return chip_; }

 private:
  // The clock the chip takes `w` at: its stamp, unless it comes too late for that. A late write
  // goes at the frontier, and the writes after it keep their spacing to it (a gap of more than
  // kSettleClocks counting as kSettleClocks), so that a late burst plays as the same burst a
  // little later. The chip cannot take a burst at one clock: it would see, say, a key-on before
  // the attack rate written just ahead of it, and key the note on with the old one. Each pause
  // between writes takes back up to its length less kSettleClocks of the delay.
  StampedWrite Place(StampedWrite w) {
    const platform::PcClock gap = w.clock > lastStamp_ ? std::min(w.clock - lastStamp_, kSettleClocks) : 0;
    lastStamp_ = w.clock;
    w.clock = std::max({w.clock, Frontier(), lastPlaced_ + gap});
    lastPlaced_ = w.clock;
    return w;
  }

  // Samples to generate before the chip can take `w` (at least one, so that progress is made).
  size_t SamplesBefore(const StampedWrite& w) const {
    const uint64_t sample = w.clock / platform::kPcClocksPerChipSample;
    return sample > Position() ? static_cast<size_t>(sample - Position()) : 1;
  }

  // Every part of a write has reached its slots within three chip samples of its clock: writes
  // this far apart do not overlap in the chip.
  static constexpr platform::PcClock kSettleClocks = 4 * platform::kPcClocksPerChipSample;

  opl2::Chip chip_;
  std::optional<StampedWrite> pending_;
  platform::PcClock lastStamp_ = 0;   // of the last write taken
  platform::PcClock lastPlaced_ = 0;  // where it went
};

}  // namespace fennick::host

namespace fennick::host {

// Every sample from 0 up to (not including) `samples`, with `writes` (in clock order) applied.
std::vector<int16_t> RenderWrites(std::span<const StampedWrite> writes, uint64_t samples);

}  // namespace fennick::host
