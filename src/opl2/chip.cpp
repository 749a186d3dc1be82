#include "opl2/chip.h"

#include <algorithm>
#include <bit>

#include "opl2/tables.h"

namespace opl2 {
namespace {

constexpr uint32_t kNoiseMask = 0x7FFFFF;

// One noise step: shift left, new bit 0 = bit 22 XOR bit 8 (a 23-bit maximal-length register).
constexpr uint32_t NoiseStep(uint32_t s) { return ((s << 1) | (((s >> 22) ^ (s >> 8)) & 1)) & kNoiseMask; }
constexpr uint32_t NoiseUnstep(uint32_t s) { return (s >> 1) | ((((s >> 0) ^ (s >> 9)) & 1) << 22); }
// The 18 steps of one sample at once. The first nine new bits are bits 22-14 XOR bits 8-0; the
// next nine are bits 13-5 XOR those first nine.
constexpr uint32_t NoiseStep18(uint32_t s) {
  const uint32_t first = ((s >> 14) ^ s) & 0x1FF;
  return ((s << 18) | (first << 9) | (((s >> 5) ^ first) & 0x1FF)) & kNoiseMask;
}
// The register's step is linear over GF(2): a sample's 18 steps are a 23 x 23 bit matrix, kept
// as the images of the 23 unit vectors. Its powers M^(2^i) catch the register up over any number
// of samples in 23 matrix-vector products. The single step generates a maximal-length sequence,
// period 2^23 - 1, which is odd and not a multiple of 3: so M has that period too.
constexpr int kNoiseBits = 23;
constexpr uint64_t kNoisePeriod = (uint64_t{1} << kNoiseBits) - 1;
using NoiseMatrix = std::array<uint32_t, kNoiseBits>;
constexpr uint32_t NoiseApply(const NoiseMatrix& m, uint32_t s) {
  uint32_t r = 0;
  for (int b = 0; b < kNoiseBits; ++b)
    if ((s >> b) & 1) r ^= m[b];
  return r;
}
// M^(2^i) for i = 0 .. 22.
constexpr std::array<NoiseMatrix, kNoiseBits> kNoisePowers = [] {
  std::array<NoiseMatrix, kNoiseBits> p{};
  for (int b = 0; b < kNoiseBits; ++b) p[0][b] = NoiseStep18(uint32_t{1} << b);
  for (int i = 1; i < kNoiseBits; ++i)
    for (int b = 0; b < kNoiseBits; ++b) p[i][b] = NoiseApply(p[i - 1], p[i - 1][b]);
  return p;
}();
// The register `samples` samples on.
constexpr uint32_t NoiseAdvance(uint32_t s, uint64_t samples) {
  samples %= kNoisePeriod;
  for (int i = 0; samples; ++i, samples >>= 1)
    if (samples & 1) s = NoiseApply(kNoisePowers[i], s);
  return s;
}
static_assert([] {
  uint32_t s = 0x409BBD;
  for (uint64_t n = 0; n < 300; ++n, s = NoiseStep18(s))
    if (NoiseAdvance(0x409BBD, n) != s) return false;
  return NoiseAdvance(0x409BBD, kNoisePeriod) == 0x409BBD && NoiseAdvance(0x409BBD, kNoisePeriod + 5) == NoiseAdvance(0x409BBD, 5);
}(), "catching up equals stepping");

// Just before slot 0 of sample 0 the register holds 0x409BBD; we start one computation earlier.
constexpr uint32_t kNoiseAtComputationMinus1 = [] {
  uint32_t s = 0x409BBD;
  for (int i = 0; i < kSlots; ++i) s = NoiseUnstep(s);
  return s;
}();
static_assert(NoiseStep18(0x409BBD) == 0x757E62, "noise state before slot 0 of sample 1");
static_assert(NoiseStep18(kNoiseAtComputationMinus1) == 0x409BBD);
static_assert([] {
  uint32_t b = 0x409BBD;
  for (int n = 0; n < 2000; ++n) {
    uint32_t a = b;
    for (int i = 0; i < kSlots; ++i) a = NoiseStep(a);
    if (a != NoiseStep18(b)) return false;
    b = a;
  }
  return true;
}(), "18 single steps");

constexpr int kAccShift = 13;      // the 19-bit accumulator sits in the top of a 32-bit word
constexpr int kOffZone = 504;      // level 0x1F8: not attacking -> snapped to 511, and muted

// Drum key bit of BD for slots 12-17 (BD: slots 12 and 15, HH 13, TOM 14, SD 16, CY 17).
constexpr uint8_t kDrumBit[kSlots] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x01, 0x04, 0x10, 0x08, 0x02};

}  // namespace

Chip::Chip() { Reset(); }

void Chip::Reset() {
  vibPos_ = 0;
  trem8_ = {};
  lfoComp_ = -1;
  slots_ = {};
  lanes_ = {};
  for (int s = 0; s < kSlots; ++s) slots_[s].lane = static_cast<uint8_t>(LaneOf(s));
  static_assert(kStepColumns == tables::kStepColumns);
  colSlots_ = {};
  colSlots_[slots_[0].curCol] = (1u << kSlots) - 1;
  colsInUse_ = 0;
  for (int s = 0; s < kSlots; ++s) UpdateSlot(s);
  timers_.Reset();
  position_ = 0;
  pendingLate_ = 0;
  cymbalPhaseKept_ = false;
  envCounter_ = envCarry_ = 0;
  noise_ = kNoiseAtComputationMinus1;
  noiseComp_ = -1;
  rhythmSlots_ = 0;
  queueHead_ = queueCount_ = 0;
  nextEventComp_ = INT64_MAX;
  csmOverflow_ = csmRelease_ = csmStart_ = INT64_MAX;
  csmPreset_ = 0;
  csmOn_ = false;
  lastClock_ = 0;
  wseTail_ = false;
  address_ = 0;
}

bool Chip::SetPath(Path path) {
  const LaneKernel kernel = path == Path::kVector ? VectorKernel() : nullptr;
  if (path == Path::kVector && !kernel) return false;
  kernel_ = kernel;
  return true;
}

SlotProbe Chip::Probe(int slot) const {
  const Slot& s = slots_[slot];
  const bool voice = (slot == 13 || slot == 14) && reg::Rhythm(s.rBD);
  return {s.level, s.state, lanes_.acc[s.lane] >> kAccShift, voice ? s.voiceOut : lanes_.out1[s.lane]};
}

// ---------------------------------------------------------------------------------------------
// Register writes

bool Chip::Write(uint64_t masterClock, uint8_t reg, uint8_t value) {
  masterClock = std::max({masterClock, lastClock_, position_ * kMasterClocksPerSample});
  lastClock_ = masterClock;
  switch (reg::TargetOf(reg)) {
    case reg::Target::kNothing:
      return true;
    case reg::Target::kTimers:
      if (reg == 0x03) {
        timers_.Write(masterClock, reg, value);
        return true;
      }
      // Timer 1 runs along with the computations too, for CSM mode.
      if (queueCount_ == kQueueCapacity) return false;
      timers_.Write(masterClock, reg, value);
      break;
    case reg::Target::kWaveSelectEnable:
      // Only WSE matters to the synthesis (the test bits are not modelled): it gates the E0-F5
      // copies, which under any legal write spacing happen after this latch and before the next.
      wseTail_ = reg::WaveSelectEnable(value);
      return true;
    case reg::Target::kOperator:
      if (reg >= 0xE0 && !wseTail_) return true;  // waveform writes are dropped while WSE is clear
      break;
    case reg::Target::kGlobal:
    case reg::Target::kChannel:
      break;
  }
  if (queueCount_ == kQueueCapacity) return false;
  const int64_t firstComp = timing::FloorDiv(timing::GlobalFirstPass(masterClock), kSlots);
  queue_[(queueHead_ + queueCount_) % kQueueCapacity] = {masterClock, firstComp, reg, value};
  ++queueCount_;
  nextEventComp_ = std::min(nextEventComp_, firstComp);
  return true;
}

void Chip::WritePort(int port, uint8_t value, uint64_t masterClock) {
  if ((port & 1) == 0) {
    address_ = value;
    return;
  }
  if (!Write(masterClock, address_, value)) {
    // Make room by taking the oldest write now.
    const QueuedWrite oldest = queue_[queueHead_];
    for (int64_t c = oldest.firstComp; c <= oldest.firstComp + 2; ++c) ApplyWriteAt(oldest, c);
    queueHead_ = (queueHead_ + 1) % kQueueCapacity;
    --queueCount_;
    UpdateRhythmFlag(static_cast<int64_t>(position_) - 1);
    nextEventComp_ = std::min(nextEventComp_, NextCsmEvent());
    Write(masterClock, address_, value);
  }
}

uint8_t Chip::ReadStatus(uint64_t masterClock) { return timers_.Status(masterClock); }

void Chip::ApplyDue(int64_t comp) {
  for (size_t k = 0; k < queueCount_; ++k) {
    const QueuedWrite& w = queue_[(queueHead_ + k) % kQueueCapacity];
    if (w.firstComp > comp) break;
    ApplyWriteAt(w, comp);
  }
  // Every part of a write reaches its slot within two computations of the first.
  while (queueCount_ > 0 && queue_[queueHead_].firstComp + 2 <= comp) {
    queueHead_ = (queueHead_ + 1) % kQueueCapacity;
    --queueCount_;
  }
  nextEventComp_ = queueCount_ ? std::max(comp + 1, queue_[queueHead_].firstComp) : INT64_MAX;
  RunCsm(comp);
  const uint8_t rhythmBefore = rhythmSlots_;
  UpdateRhythmFlag(comp);
  ReweighLateSlots(rhythmBefore);
}

// Applies the parts of a write that a slot first sees in computation `comp`. Pass i = 18m + s is
// slot s of computation m; a slot reads its register copy before the copy of its own pass.
void Chip::ApplyWriteAt(const QueuedWrite& w, int64_t comp) {
  const int64_t j = timing::GlobalFirstPass(w.clock);
  const uint8_t reg = w.reg;
  if (reg == 0x02 || reg == 0x04) {
    if (Timers::WriteSample(w.clock) == comp) ApplyCsmTimerWrite(reg, w.value, comp);
    return;
  }
  if (reg == 0x08 || reg == 0xBD) {
    // Global registers latch on the write pulse; every slot pass after it reads the new value.
    const int64_t lo = std::max<int64_t>(0, j - kSlots * comp);
    const int64_t hi = std::min<int64_t>(kSlots, j - kSlots * comp + kSlots);
    for (int64_t s = lo; s < hi; ++s) ApplyToSlot(static_cast<int>(s), reg, w.value);
    return;
  }
  if (reg < 0xA0 || reg >= 0xE0) {
    // Operator registers are copied at the first pass of their slot 6 clocks after the pulse
    // (index j + 1 on) and used from that slot's next computation.
    const int s = reg::OperatorSlot(reg);
    if (timing::CeilDiv(j + 1 + kSlots - s, kSlots) == comp) ApplyToSlot(s, reg, w.value);
    return;
  }
  // Channel c's register is copied in the pass of slot c. The modulators of channels 0-2 read it in
  // that same pass (before the copy), everything later in the computation after it. The feedback
  // field is read three passes ahead of the modulator.
  const int c = reg::ChannelOf(reg);
  const int64_t e = j + 1;
  const int64_t copyPass = e + timing::Mod(c - e, kSlots);
  const int64_t kc = (copyPass - c) / kSlots;
  const int mod = ModulatorSlot(c), car = CarrierSlot(c);
  if (reg < 0xC0) {
    if ((c < 3 ? kc + 1 : kc) == comp) ApplyToSlot(mod, reg, w.value);
    if (kc == comp) ApplyToSlot(car, reg, w.value);
    return;
  }
  Slot& m = slots_[mod];
  if ((c < 3 ? kc + 1 : kc) == comp) {
    m.rC0 = static_cast<uint8_t>((m.rC0 & 0xFE) | (w.value & 0x01));
    UpdateSlot(mod);
  }
  if ((c < 6 ? kc + 1 : kc) == comp) {
    m.rC0 = static_cast<uint8_t>((m.rC0 & 0x01) | (w.value & 0x0E));
    UpdateSlot(mod);
  }
}

void Chip::ApplyToSlot(int slot, uint8_t reg, uint8_t value) {
  Slot& s = slots_[slot];
  switch (reg & 0xF0) {
    case 0x20: case 0x30: s.r20 = value; break;
    case 0x40: case 0x50: s.r40 = value; break;
    case 0x60: case 0x70: s.r60 = value; break;
    case 0x80: case 0x90: s.r80 = value; break;
    case 0xE0: case 0xF0: s.ws = static_cast<uint8_t>(reg::WaveSelect(value)); break;
    case 0xA0: s.fnumLow = value; break;
    case 0xB0:
      if (reg == 0xBD) s.rBD = value;
      else s.rB0 = value;
      break;
    case 0x00:
      s.r08 = value;
      csmOn_ = std::any_of(slots_.begin(), slots_.end(), [](const Slot& t) { return reg::Csm(t.r08); });
      break;
    default: break;
  }
  UpdateSlot(slot);
}

// Timer 1 run in step with the computations, for CSM mode: its start, stop and preset as the
// status side has them, its overflows as computations.
void Chip::ApplyCsmTimerWrite(uint8_t reg, uint8_t value, int64_t comp) {
  if (reg == 0x02) {
    // Reloads before this computation used the old preset; one in it uses the new one.
    CatchUpCsm(comp);
    csmPreset_ = value;
    return;
  }
  if (reg::IrqReset(value)) return;  // the rest of this byte is ignored
  if (!reg::StartTimer1(value)) {
    csmOverflow_ = INT64_MAX;
  } else if (csmOverflow_ == INT64_MAX) {
    // The count runs from the preset up to 256, one tick per kTimer1Step samples.
    csmOverflow_ = Timers::FirstTick(comp, Timers::kTimer1Step) + Timers::kTimer1Step * (255 - csmPreset_);
    // The start loads the preset with the same load pulse an overflow reloads it with, in the
    // computation after the one the start bit is in force from; in CSM mode that pulse keys too.
    csmStart_ = comp + 1;
    nextEventComp_ = std::min(nextEventComp_, csmStart_);
  }
}

// Moves csmOverflow_ to the first overflow in computation `comp` or later.
void Chip::CatchUpCsm(int64_t comp) {
  if (csmOverflow_ >= comp) return;
  const int64_t period = Timers::kTimer1Step * (256 - csmPreset_);
  csmOverflow_ += period * ((comp - csmOverflow_ + period - 1) / period);
}

// In CSM mode each load pulse of timer 1 (its start, and each overflow) keys every operator (of every slot that sees CSM on) for the
// computation of the overflow's sample alone: a key-on restart, and a release from the next one on
// unless the channel or a drum keeps the key.
void Chip::RunCsm(int64_t comp) {
  if (comp >= csmRelease_) {
    csmRelease_ = INT64_MAX;
    for (int s = 0; s < kSlots; ++s)
      if (slots_[s].csmKey) {
        slots_[s].csmKey = 0;
        UpdateSlot(s);
      }
  }
  CatchUpCsm(comp);
  const bool overflow = comp == csmOverflow_;
  const bool start = comp == csmStart_;
  if (start) csmStart_ = INT64_MAX;
  if (overflow) csmOverflow_ += Timers::kTimer1Step * (256 - csmPreset_);
  if (csmOn_ && (overflow || start)) {
    for (int s = 0; s < kSlots; ++s)
      if (reg::Csm(slots_[s].r08)) {
        slots_[s].csmKey = 1;
        UpdateSlot(s);
        csmRelease_ = comp + 1;
      }
  }
  nextEventComp_ = std::min(nextEventComp_, NextCsmEvent());
}

// Before computation `comp`.
void Chip::UpdateRhythmFlag(int64_t comp) {
  const uint8_t before = rhythmSlots_;
  rhythmSlots_ = 0;
  for (int s = 12; s < kSlots; ++s)
    if (reg::Rhythm(slots_[s].rBD)) rhythmSlots_ = static_cast<uint8_t>(rhythmSlots_ | 1u << (s - 12));
  // The noise register runs on every sample, but only the rhythm voices read it: it is stepped
  // while some slot sees rhythm mode, and otherwise left at computation noiseComp_ and caught up
  // when rhythm mode comes on.
  if (!before && rhythmSlots_) noise_ = NoiseAdvance(noise_, static_cast<uint64_t>(comp - noiseComp_));
  if (before && !rhythmSlots_) noiseComp_ = comp;
  // The hi-hat reads slot 17's phase of the previous computation; in the first computation in
  // rhythm mode, when slot 17 was not the cymbal, it reads slot 0's phase of this one.
  const bool hiHat = rhythmSlots_ & 2, cymbal = rhythmSlots_ & 0x20;
  if (hiHat && !cymbalPhaseKept_) slots_[17].phaseOut = static_cast<uint16_t>(lanes_.acc[LaneOf(0)] >> (32 - 10));
  cymbalPhaseKept_ = cymbal;
}

// Called before computation `comp`, after its writes: slots 16 and 17 of the last computation are
// added to the output in the passes of slots 0 and 1 of this one, and weighted double or single by
// rhythm mode as those slots see it, not as it was when they were computed.
void Chip::ReweighLateSlots(uint8_t rhythmBefore) {
  const int before16 = (rhythmBefore >> 4) & 1, before17 = (rhythmBefore >> 5) & 1;
  const int now16 = reg::Rhythm(slots_[0].rBD), now17 = reg::Rhythm(slots_[1].rBD);
  pendingLate_ += (now16 - before16) * slots_[16].lateOut + (now17 - before17) * slots_[17].lateOut;
}

// Recomputes everything a slot derives from its register copies.
void Chip::UpdateSlot(int slot) {
  Slot& s = slots_[slot];
  const int fnum = reg::FNumber(s.fnumLow, s.rB0);
  const int block = reg::Block(s.rB0);

  // Key input: the channel's KEY-ON, or in rhythm mode the drum's BD bit.
  s.key = reg::KeyOn(s.rB0) || (reg::Rhythm(s.rBD) && (reg::DrumKeys(s.rBD) & kDrumBit[slot])) || s.csmKey;

  // Key-scale rate: key code 2*BLOCK + (F bit 9, or bit 8 with NTS), all of it with KSR, else
  // its top two bits.
  const int keyCode = 2 * block + ((fnum >> (reg::NoteSelect(s.r08) ? 8 : 9)) & 1);
  const int rho = reg::KeyScaleRate(s.r20) ? keyCode : keyCode >> 2;
  auto column = [rho](int rate) { return rate == 0 ? tables::kNoStep : std::min(63, 4 * rate + rho); };
  const int ar = reg::AttackRate(s.r60);
  const int arColumn = column(ar);
  // Attack at effective rate 60-63 is instant at key-on and never steps.
  s.instantAttack = ar != 0 && arColumn >= 60;
  s.rateCol[kAttack] = static_cast<uint8_t>(arColumn >= 60 ? tables::kNoStep : arColumn);
  s.rateCol[kDecay] = static_cast<uint8_t>(column(reg::DecayRate(s.r60)));
  s.rateCol[kSustain] = static_cast<uint8_t>(reg::Sustained(s.r20) ? tables::kNoStep : column(reg::ReleaseRate(s.r80)));
  s.rateCol[kRelease] = static_cast<uint8_t>(column(reg::ReleaseRate(s.r80)));
  const int sl = reg::SustainLevel(s.r80);
  s.slCmp = static_cast<uint8_t>(sl == 15 ? 31 : sl);

  // Key-scale level: base KB in 0.75 dB units, scaled by the KSL field's odd order 0, 2, 1, 4.
  const int kb = std::max(0, tables::kKslBase[fnum >> 6] - 8 * (7 - block));
  constexpr int kKslScale[4] = {0, 2, 1, 4};
  s.attBase = static_cast<uint16_t>(4 * reg::TotalLevel(s.r40) + kKslScale[reg::KeyScaleLevel(s.r40)] * kb);
  s.tremSel = reg::Tremolo(s.r20) ? (reg::DeepTremolo(s.rBD) ? 2 : 1) : 0;

  const int fb = reg::Feedback(s.rC0);
  lanes_.fbMask[s.lane] = fb ? -1 : 0;
  lanes_.fbShift[s.lane] = static_cast<uint32_t>(fb ? 9 - fb : 0);
  // A modulator modulates its carrier with CON = 0 and is heard with CON = 1; carriers are
  // always heard (their own C0 copy is never read).
  const bool carrier = (slot % 6) >= 3;
  lanes_.modMask[s.lane] = reg::Additive(s.rC0) ? 0 : -1;
  s.mixed = carrier || reg::Additive(s.rC0);
  s.wave = tables::kWaves.data() + tables::kWaveLength * s.ws;
  lanes_.waveBase[s.lane] = static_cast<uint32_t>(tables::kWaveLength * s.ws);
  UpdateIncrement(s);
  Refresh(s);
}

// Recomputes what the per-sample fast path relies on from level, state, key and registers.
void Chip::Refresh(Slot& s) {
  const bool attack = s.state == kAttack;
  lanes_.att8[s.lane] = static_cast<uint32_t>(8 * (s.level + s.attBase) + trem8_[s.tremSel]);
  const int32_t mute = (s.level >= kOffZone && !attack) ? -1 : 0;
  lanes_.mute[s.lane] = mute;
  lanes_.heard[s.lane] = s.mixed ? ~mute : 0;
  // In the off zone nothing steps; the snap to 511 itself takes the full path.
  s.stepCol = (s.level >= kOffZone && !attack) ? static_cast<uint8_t>(tables::kNoStep) : s.rateCol[s.state];
  const bool attention = (s.key && s.state == kRelease)              // key-on restart
              || (!s.key && s.state != kRelease)                     // key-off
              || (attack && s.level == 0)                            // attack -> decay
              || (s.state == kDecay && (s.level >> 4) == s.slCmp)    // decay -> sustain
              || (!attack && s.level >= kOffZone && s.level != 511); // snap to 511
  const uint8_t col = attention ? static_cast<uint8_t>(tables::kAttentionColumn) : s.stepCol;
  if (col != s.curCol) {
    // Keep the record of the columns in use.
    const uint32_t bit = 1u << (&s - slots_.data());
    if ((colSlots_[s.curCol] &= ~bit) == 0 && s.curCol < 64) colsInUse_ &= ~(uint64_t{1} << s.curCol);
    colSlots_[col] |= bit;
    if (col < 64) colsInUse_ |= uint64_t{1} << col;
    s.curCol = col;
  }
}

void Chip::UpdateIncrement(Slot& s) {
  int fnum = reg::FNumber(s.fnumLow, s.rB0);
  if (reg::Vibrato(s.r20)) {
    // Offset from F bits 9-7: 0, t/2, t, t/2 (deep) or 0, t/4, t/2, t/4, negated in positions
    // 4-7; added before the block shift, never wrapped.
    const int t = fnum >> 7;
    const int shift = reg::DeepVibrato(s.rBD) ? 0 : 1;
    const int pos = vibPos_ & 3;
    int offset = pos == 0 ? 0 : pos == 2 ? t >> shift : t >> (shift + 1);
    if (vibPos_ & 4) offset = -offset;
    fnum += offset;
  }
  // inc = floor(floor(F * 2^B / 2) * m2 / 2): a 19-bit accumulator, 2^19 per cycle.
  const uint32_t shifted = static_cast<uint32_t>(fnum << reg::Block(s.rB0)) >> 1;
  lanes_.inc[s.lane] = ((shifted * tables::kMultiplier2[reg::Multiplier(s.r20)]) >> 1) << kAccShift;
}

// ---------------------------------------------------------------------------------------------
// Sample generation

[[gnu::always_inline]] inline void Chip::BeginComputation(int64_t comp) {
  // Envelope counter: p = (m+1) mod 2, and T steps once every two computations, after each one with
  // p = 1 (T = floor((m+1)/2) until its first wrap). Rates below 12 step only with p = 1, so lambda
  // (1 + trailing zeros of T, 0 for T = 0 or > 12 zeros) matters only then.
  const uint64_t n1 = static_cast<uint64_t>(comp + 1);
  const uint32_t t = envCounter_;
  const int q = static_cast<int>(t & 3);
  int row;
  if ((n1 & 1) == 0) {
    row = tables::StepRowIndex(0, q, 0);
  } else {
    const int zeros = std::countr_zero(t | (uint32_t{1} << 13));  // 13 means "more than 12"
    row = tables::StepRowIndex(1, q, zeros <= 12 && t ? zeros + 1 : 0);
    const uint32_t next = t + 1 + envCarry_;
    envCarry_ = next >> kEnvCounterBits;
    envCounter_ = next & ((uint32_t{1} << kEnvCounterBits) - 1);
  }
  stepRow_ = tables::kEnvSteps[row].data();
  stepColumns_ = tables::kStepColumnsOfRow[row];

  if (comp >= lfoComp_) [[unlikely]] StepLfo(comp);
}

// Tremolo and vibrato, which move every 64 and every 1024 computations.
void Chip::StepLfo(int64_t comp) {
  const uint64_t n1 = static_cast<uint64_t>(comp + 1);
  // Tremolo: position floor((m+1)/64) mod 210 on a 0..105..1 triangle; deep U/4, shallow U/16.
  if ((n1 & 63) == 0) {
    const int pos = static_cast<int>((n1 >> 6) % 210);
    const int u = pos <= 105 ? pos : 210 - pos;
    const std::array<int32_t, 3> trem8 = {0, 8 * (u >> 4), 8 * (u >> 2)};
    if (trem8 != trem8_) {
      trem8_ = trem8;
      for (Slot& s : slots_) lanes_.att8[s.lane] = static_cast<uint32_t>(8 * (s.level + s.attBase) + trem8_[s.tremSel]);
    }
  }

  // Vibrato position floor((m+2)/1024) mod 8.
  if (((comp + 2) & 1023) == 0) {
    vibPos_ = static_cast<int>(((comp + 2) >> 10) & 7);
    for (Slot& s : slots_)
      if (reg::Vibrato(s.r20)) UpdateIncrement(s);
  }
  // The next computation m with m + 1 a multiple of 64 or m + 2 one of 1024.
  lfoComp_ = std::min(comp + 1 + timing::Mod(62 - comp, 64), comp + 1 + timing::Mod(1021 - comp, 1024));
}

// The envelope's step for this sample (taken only when the step table or a pending transition
// says something happens). Returns true for a key-on restart.
bool Chip::StepEnvelope(Slot& s, const uint8_t* stepRow) {
  int level = s.level;
  int state = s.state;
  const int size = stepRow[s.stepCol];
  bool restart = false;
  if (s.key && state == kRelease) {
    // Key-on while released: the accumulator restarts, no envelope step this sample except the
    // instant attack; attack from here.
    restart = true;
    lanes_.acc[s.lane] = 0;
    if (s.instantAttack) level = 0;
    state = kAttack;
  } else if (level >= kOffZone && state != kAttack) {
    level = 511;  // off zone
  } else {
    switch (state) {
      case kAttack:  // exponential approach, E -= ceil((E + 1) / 2^(4 - s))
        if (level == 0) {
          state = kDecay;
        } else if (s.key && size) {
          const int k = 4 - size;
          level -= (level + (1 << k)) >> k;
        }
        break;
      case kDecay:  // until the top five bits equal the sustain level
        if ((level >> 4) == s.slCmp) state = kSustain;
        else if (size) level += 1 << (size - 1);
        break;
      default:  // sustain (RR when percussive) and release
        if (size) level += 1 << (size - 1);
        break;
    }
  }
  if (!s.key) state = kRelease;
  s.level = static_cast<uint16_t>(level);
  s.state = static_cast<uint8_t>(state);
  Refresh(s);
  return restart;
}

template <bool Steps, bool KeepPhase, int Lane, class Index>
[[gnu::always_inline]] inline Chip::OpResult Chip::RunOperator(Slot& s, const uint8_t* stepRow, Index index) {
  // This sample's attenuation comes from the level before this sample's step, its phase from the
  // accumulator before this sample's increment.
  const uint32_t att8 = lanes_.att8[Lane];
  const uint32_t phase = lanes_.acc[Lane] >> (32 - 10);
  OpResult r{0, lanes_.mute[Lane], lanes_.heard[Lane]};
  if constexpr (Steps) {
    if (stepRow[s.curCol]) [[unlikely]] {
      // A restarted slot is not muted in this sample (the refreshed attack state says so).
      if (StepEnvelope(s, stepRow)) r = {0, lanes_.mute[Lane], lanes_.heard[Lane]};
    }
  }
  if constexpr (KeepPhase) s.phaseOut = static_cast<uint16_t>(phase);
  lanes_.acc[Lane] += lanes_.inc[Lane];

  // Waveform entry + attenuation indexes the signed exp table: +M, or -M - 1 when negative.
  r.value = tables::kSignedExp[s.wave[index(phase) & 1023] + att8];  // unsigned: no sign extension
  return r;
}

// One channel outside rhythm mode: modulator (with feedback), then its carrier, which hears the
// modulator's value of this same computation.
template <bool Steps, int Mod, bool Late>
inline void Chip::RunChannel(int32_t& early, int32_t& late) {
  Slot& mo = slots_[Mod];
  Slot& ca = slots_[Mod + 3];
  constexpr int kMo = LaneOf(Mod), kCa = LaneOf(Mod + 3);
  const int32_t fb = (lanes_.fbSum[kMo] >> lanes_.fbShift[kMo]) & lanes_.fbMask[kMo];
  const OpResult m = RunOperator<Steps, false, kMo>(mo, stepRow_, [fb](uint32_t ph) { return ph + fb; });
  lanes_.fbSum[kMo] = m.value + lanes_.out1[kMo];
  lanes_.out1[kMo] = m.value;
  const int32_t modIn = m.value & lanes_.modMask[kMo];
  const OpResult k = RunOperator<Steps, false, kCa>(ca, stepRow_, [modIn](uint32_t ph) { return ph + modIn; });
  lanes_.out1[kCa] = k.value;
  early += m.value & m.heard;
  const int32_t carrier = k.value & k.heard;
  if constexpr (Mod + 3 >= 16) ca.lateOut = carrier;
  (Late ? late : early) += carrier;
}

// Channels 6-8: melodic, or the rhythm voices as each slot sees rhythm mode.
template <bool Steps>
[[gnu::always_inline]] inline void Chip::RunChannels6To8(int32_t& early, int32_t& late) {
  if (rhythmSlots_) [[unlikely]] {
    if (rhythmSlots_ == kAllRhythmSlots) RunRhythmChannels<Steps, true>(early, late);
    else RunRhythmChannels<Steps, false>(early, late);
  } else {
    RunChannel<Steps, 12, true>(early, late);
    RunChannel<Steps, 13, true>(early, late);
    RunChannel<Steps, 14, true>(early, late);
  }
}

template <bool Steps>
[[gnu::always_inline]] inline void Chip::RunComputation(int32_t& early, int32_t& late) {
  int32_t e = 0, l = 0;
  RunChannel<Steps, 0, false>(e, l);
  RunChannel<Steps, 1, false>(e, l);
  RunChannel<Steps, 2, false>(e, l);
  RunChannel<Steps, 6, false>(e, l);
  RunChannel<Steps, 7, false>(e, l);
  RunChannel<Steps, 8, false>(e, l);
  RunChannels6To8<Steps>(e, l);
  early = e;
  late = l;
}

// The vector path: channels 0-5 in the vector kernel, the envelope steps of their slots after
// it, then channels 6-8 as on the scalar path.
template <bool Steps>
[[gnu::always_inline]] inline void Chip::RunVectorComputation(int32_t& early, int32_t& late) {
  int32_t e = kernel_(lanes_), l = 0;
  if constexpr (Steps) StepVectorSlots(e);
  RunChannels6To8<Steps>(e, l);
  early = e;
  late = l;
}

// The envelope steps of the slots the vector kernel computed (slots 0-11). A step reads nothing
// the kernel wrote, and the kernel took the attenuation and the phase from before the step, as
// the die does; only a key-on restart reaches this computation: its accumulator starts again from
// 0 (plus this sample's increment), and the operator's value is mixed by the restarted slot's
// mask.
void Chip::StepVectorSlots(int32_t& early) {
  constexpr uint32_t kSlotsOfChannels0To5 = 0x0FFF;
  uint32_t stepping = colSlots_[tables::kAttentionColumn];
  for (uint64_t cols = stepColumns_ & colsInUse_; cols; cols &= cols - 1) stepping |= colSlots_[std::countr_zero(cols)];
  for (stepping &= kSlotsOfChannels0To5; stepping; stepping &= stepping - 1) {
    Slot& s = slots_[std::countr_zero(stepping)];
    const int lane = s.lane;
    const int32_t heardBefore = lanes_.heard[lane];
    if (!StepEnvelope(s, stepRow_)) continue;
    lanes_.acc[lane] += lanes_.inc[lane];
    const int32_t v = lanes_.out1[lane];
    early += (v & lanes_.heard[lane]) - (v & heardBefore);
  }
}

// Channels 6-8 with each slot following its own view of rhythm mode (All: every one of them sees
// it on, as it does but for the computation or two after a BD write).
template <bool Steps, bool All>
inline void Chip::RunRhythmChannels(int32_t& early, int32_t& late) {
  auto rhythm = [this](int s) { return All || (rhythmSlots_ >> (s - 12)) & 1; };
  Lanes& l = lanes_;
  auto feedback = [&l](int slot) {
    const int i = LaneOf(slot);
    return (l.fbSum[i] >> l.fbShift[i]) & l.fbMask[i];
  };
  auto keep = [&l](int slot, int32_t v) {
    const int i = LaneOf(slot);
    l.fbSum[i] = v + l.out1[i];
    l.out1[i] = v;
  };
  const uint32_t noiseHiHat = (noise_ >> 9) & 1;  // bit 22 before slot 13's step
  const uint32_t noiseSnare = (noise_ >> 6) & 1;  // and before slot 16's
  auto heard = [](const OpResult& r) { return r.value & ~r.muted; };
  auto asModulator = [](const OpResult& r) { return r.value & r.heard; };
  // X = (h2 ^ h7) | (h3 ^ c5) | (c3 ^ c5) from slot 13's (h) and slot 17's (c) phases, in two
  // parts: h2 ^ h7 (bit 0 of hPart), shared by the hi-hat and the cymbal of one computation, and
  // the rest.
  auto hPart = [](uint32_t h) { return (h ^ (h >> 5)) >> 2; };
  auto cross = [](uint32_t hp, uint32_t h, uint32_t c) {
    const uint32_t c2 = c >> 2;
    return (hp | (((h ^ c2) | (c ^ c2)) >> 3)) & 1;
  };
  static_assert([hPart, cross] {
    for (uint32_t h = 0; h < 256; ++h)
      for (uint32_t c = 0; c < 64; ++c)
        if (cross(hPart(h), h, c) != ((((h >> 2) ^ (h >> 7)) | ((h >> 3) ^ (c >> 5)) | ((c >> 3) ^ (c >> 5))) & 1))
          return false;
    return true;
  }());

  // Slot 12: bass-drum modulator; feedback works, never mixed in rhythm mode.
  Slot& s12 = slots_[12];
  const int32_t fb12 = feedback(12);
  const OpResult r12 = RunOperator<Steps, false, LaneOf(12)>(s12, stepRow_, [fb12](uint32_t ph) { return ph + fb12; });
  keep(12, r12.value);
  if (!rhythm(12)) early += asModulator(r12);

  // Slot 13: hi-hat, with slot 17's bits from the previous computation (see UpdateRhythmFlag for
  // the first computation in rhythm mode). The hi-hat and the tom are not stored as the feedback
  // history of channels 7 and 8, which stays as the last melodic computation left it.
  Slot& s13 = slots_[13];
  OpResult r13;
  if (rhythm(13)) {
    const uint32_t c = slots_[17].phaseOut;
    r13 = RunOperator<Steps, true, LaneOf(13)>(s13, stepRow_, [c, noiseHiHat, hPart, cross](uint32_t h) {
      // Phase 512 X + (X != N ? 0xD0 : 0x34), by X and N.
      constexpr uint16_t kHiHat[4] = {0x34, 0xD0, 0x200 | 0xD0, 0x200 | 0x34};
      return kHiHat[(cross(hPart(h), h, c) << 1) | noiseHiHat];
    });
    s13.voiceOut = r13.value;
    early += 2 * heard(r13);
  } else {
    const int32_t fb = feedback(13);
    r13 = RunOperator<Steps, true, LaneOf(13)>(s13, stepRow_, [fb](uint32_t ph) { return ph + fb; });
    keep(13, r13.value);
    early += asModulator(r13);
  }

  // Slot 14: tom-tom, a plain operator.
  Slot& s14 = slots_[14];
  OpResult r14;
  if (rhythm(14)) {
    r14 = RunOperator<Steps, false, LaneOf(14)>(s14, stepRow_, [](uint32_t ph) { return ph; });
    s14.voiceOut = r14.value;
    early += 2 * heard(r14);
  } else {
    const int32_t fb = feedback(14);
    r14 = RunOperator<Steps, false, LaneOf(14)>(s14, stepRow_, [fb](uint32_t ph) { return ph + fb; });
    keep(14, r14.value);
    early += asModulator(r14);
  }

  // Slot 15: bass-drum carrier, a normal carrier of channel 6.
  Slot& s15 = slots_[15];
  const int32_t mod15 = r12.value & l.modMask[LaneOf(12)];
  const OpResult r15 = RunOperator<Steps, false, LaneOf(15)>(s15, stepRow_, [mod15](uint32_t ph) { return ph + mod15; });
  l.out1[LaneOf(15)] = r15.value;
  late += (rhythm(15) ? 2 : 1) * heard(r15);

  // Slot 16: snare.
  Slot& s16 = slots_[16];
  OpResult r16;
  if (rhythm(16)) {
    const uint32_t h8 = (s13.phaseOut >> 8) & 1;
    r16 = RunOperator<Steps, false, LaneOf(16)>(s16, stepRow_, [h8, noiseSnare](uint32_t) { return (h8 << 9) | ((h8 ^ noiseSnare) << 8); });
  } else {
    const int32_t mod = r13.value & l.modMask[LaneOf(13)];
    r16 = RunOperator<Steps, false, LaneOf(16)>(s16, stepRow_, [mod](uint32_t ph) { return ph + mod; });
  }
  s16.lateOut = heard(r16);
  late += (rhythm(16) ? 2 : 1) * s16.lateOut;
  l.out1[LaneOf(16)] = r16.value;

  // Slot 17: top cymbal.
  Slot& s17 = slots_[17];
  OpResult r17;
  if (rhythm(17)) {
    const uint32_t h13 = s13.phaseOut;
    const uint32_t hp13 = hPart(h13);
    r17 = RunOperator<Steps, true, LaneOf(17)>(s17, stepRow_, [h13, hp13, cross](uint32_t c) { return (cross(hp13, h13, c) << 9) | 0x100u; });
  } else {
    const int32_t mod = r14.value & l.modMask[LaneOf(14)];
    r17 = RunOperator<Steps, false, LaneOf(17)>(s17, stepRow_, [mod](uint32_t ph) { return ph + mod; });
  }
  s17.lateOut = heard(r17);
  late += (rhythm(17) ? 2 : 1) * s17.lateOut;
  l.out1[LaneOf(17)] = r17.value;

  // The noise register's 18 steps of this sample (it is stepped only while some slot sees rhythm
  // mode, which is while this code runs).
  noise_ = NoiseStep18(noise_);
}

void Chip::Generate(int16_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Output sample o carries slots 0-14 of computation o-1 and slots 15-17 of computation o-2.
    const int64_t comp = static_cast<int64_t>(position_) - 1;
    BeginComputation(comp);
    if (comp >= nextEventComp_) ApplyDue(comp);
    // Most samples step no envelope at all: then no slot needs to look at the step table.
    int32_t early, late;
    const bool steps = (stepColumns_ & colsInUse_) || colSlots_[tables::kAttentionColumn];
    if (kernel_) {
      if (steps) RunVectorComputation<true>(early, late);
      else RunVectorComputation<false>(early, late);
    } else {
      if (steps) RunComputation<true>(early, late);
      else RunComputation<false>(early, late);
    }
    out[i] = DacWord(early + pendingLate_);
    pendingLate_ = late;
    ++position_;
  }
}

}  // namespace opl2
