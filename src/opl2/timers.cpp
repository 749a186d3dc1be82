#include "opl2/timers.h"

#include "opl2/registers.h"
#include "opl2/timing.h"

namespace opl2 {

void Timers::Reset() {
  timers_ = {};
  timers_[0].ticksPerStep = kTimer1Step;
  timers_[1].ticksPerStep = kTimer2Step;
  pendingHead_ = 0;
  pendingCount_ = 0;
}

void Timers::Write(uint64_t masterClock, uint8_t reg, uint8_t value) {
  if (reg < 2 || reg > 4) return;
  AdvanceTo(masterClock);
  if (pendingCount_ == kPendingCapacity) {  // only with many writes at one clock: take the oldest now
    const Pending oldest = pending_[pendingHead_];
    AdvanceTo(oldest.pulse);
  }
  pending_[(pendingHead_ + pendingCount_) % kPendingCapacity] = {timing::WritePulse(masterClock), reg, value};
  ++pendingCount_;
}

uint8_t Timers::Status(uint64_t masterClock) {
  AdvanceTo(masterClock);
  const bool f1 = timers_[0].flag, f2 = timers_[1].flag;
  // Flags of masked timers are cleared and never set, so IRQ is simply any flag.
  return static_cast<uint8_t>(0x06 | ((f1 || f2) ? 0x80 : 0) | (f1 ? 0x40 : 0) | (f2 ? 0x20 : 0));
}

void Timers::AdvanceTo(uint64_t clock) {
  auto lastTickSample = [](uint64_t c) -> int64_t {
    return timing::FloorDiv(static_cast<int64_t>(c) - kTickClock, kMasterClocksPerSample);
  };
  while (pendingCount_ > 0 && pending_[pendingHead_].pulse <= clock) {
    const Pending w = pending_[pendingHead_];
    pendingHead_ = (pendingHead_ + 1) % kPendingCapacity;
    --pendingCount_;
    for (Timer& t : timers_) RunTicks(t, lastTickSample(w.pulse));
    Apply(w);
  }
  for (Timer& t : timers_) RunTicks(t, lastTickSample(clock));
}

void Timers::RunTicks(Timer& t, int64_t lastSample) {
  if (!t.running || t.nextTick > lastSample) return;
  int64_t n = (lastSample - t.nextTick) / t.ticksPerStep + 1;
  t.nextTick += n * t.ticksPerStep;
  const int64_t toOverflow = 256 - t.counter;
  if (n < toOverflow) {
    t.counter += static_cast<int>(n);
    return;
  }
  // Overflow: flag (unless masked) and reload the preset; further periods are 256 - preset ticks.
  n -= toOverflow;
  const int64_t period = 256 - t.preset;
  t.counter = t.preset + static_cast<int>(n % period);
  if (!t.masked) t.flag = true;
}

int64_t Timers::PulseSample(uint64_t pulse) {
  // The sample whose computation first sees the latched value (slot 0 onwards).
  return timing::CeilDiv(static_cast<int64_t>(pulse) - 15, kMasterClocksPerSample);
}

int64_t Timers::WriteSample(uint64_t dataStrobe) { return PulseSample(timing::WritePulse(dataStrobe)); }

int64_t Timers::FirstTick(int64_t sample, int samplesPerTick) {
  // Both prescalers run free from the shared counter, which reads (k + 2) mod 1024 in sample k:
  // timer 1 ticks where that is a multiple of 4, timer 2 where it is a multiple of 16. A start bit
  // in force from sample s counts ticks from sample s + 2 on.
  const int64_t from = sample + 2;
  return from + timing::Mod(-2 - from, samplesPerTick);
}

void Timers::Start(Timer& t, int64_t sample) {
  t.nextTick = FirstTick(sample, t.ticksPerStep);
  t.counter = t.preset;
  t.running = true;
}

void Timers::Apply(const Pending& w) {
  const int64_t sample = PulseSample(w.pulse);
  switch (w.reg) {
    case 0x02: timers_[0].preset = w.value; break;
    case 0x03: timers_[1].preset = w.value; break;
    case 0x04: {
      if (reg::IrqReset(w.value)) {  // the rest of this byte is ignored
        timers_[0].flag = timers_[1].flag = false;
        break;
      }
      const bool mask[2] = {reg::MaskTimer1(w.value), reg::MaskTimer2(w.value)};
      const bool start[2] = {reg::StartTimer1(w.value), reg::StartTimer2(w.value)};
      for (int i = 0; i < 2; ++i) {
        Timer& t = timers_[i];
        t.masked = mask[i];
        if (t.masked) t.flag = false;
        // Rewriting 1 while running changes nothing.
        if (start[i] && !t.running) Start(t, sample);
        if (!start[i]) t.running = false;
      }
      break;
    }
    default: break;
  }
}

}  // namespace opl2
