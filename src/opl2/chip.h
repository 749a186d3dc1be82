// The YM3812 (OPL2) FM synthesis chip: register writes stamped with their master clock in, DAC
// words out, one per 72 master clocks. Depends on nothing but the standard library.
//
// Timing, as the die takes writes: slot s of the computation of sample m is handled at master
// clock 72m + 17 + 4s, and output sample o carries slots 0-14 of computation o-1 and slots 15-17
// of computation o-2. A data strobe raises the chip's write pulse 5-8 clocks later (on its /4
// clock). Global registers (01, 08, BD) latch on the pulse and every slot pass after it reads the
// new value; operator and channel registers are copied into a slot's register file at the first
// pass of that slot (of slot c for channel c) 6 clocks or more after the pulse, and a slot reads
// its copy before the copy of its own pass. So a write landing mid-sample reaches some slots in
// this computation and the rest in the next, as on the die.
//
// CSM mode (reg 08 bit 7): each load pulse of timer 1 (its start and each overflow) keys every
// operator for the computation of that sample. Not modelled: the LSI test bits of reg 01.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "opl2/lanes.h"
#include "opl2/registers.h"
#include "opl2/timers.h"
#include "opl2/timing.h"

namespace opl2 {

// Internal state of one operator slot, for tests and tools.
struct SlotProbe {
  int level;       // envelope level 0 (loudest) .. 511
  int state;       // 0 attack, 1 decay, 2 sustain, 3 release
  uint32_t phase;  // 19-bit phase accumulator
  int lastOutput;  // operator value of the last computation
};

class Chip {
 public:
  // Capacity of the queue of writes that lie ahead of the generated samples.
  static constexpr size_t kQueueCapacity = 512;

  Chip();       // the power-on state fixed for sample 0 (master clock 0 = T0)
  void Reset(); // back to that state, sample position 0, queue emptied

  // A register write whose data strobe is at `masterClock`. Writes come in non-decreasing clock
  // order and not before 72 * SamplePosition(); an earlier clock is taken as that earliest point.
  // Future writes are queued and applied by Generate at the slot pass the die would take them in.
  // Returns false when the queue is full (generate up to the write, then retry).
  bool Write(uint64_t masterClock, uint8_t reg, uint8_t value);
  // Port 0 latches the register index, port 1 writes data at `masterClock`. With the queue full,
  // the oldest queued write is applied at once to make room (no longer sample-exact).
  void WritePort(int port, uint8_t value, uint64_t masterClock);
  // Status as read from port 0 (timers, IRQ). Reads come in clock order with the writes.
  uint8_t ReadStatus(uint64_t masterClock);

  // The next n output samples (YM3014 DAC words decoded to 16-bit values). No allocation.
  void Generate(int16_t* out, size_t n);
  uint64_t SamplePosition() const { return position_; }

  // Two ways to compute a sample, identical in every output: the scalar path, in every build,
  // and the vector path (channels 0-5 at once), where the build and the processor have it. A new
  // chip takes the vector path when there is one.
  enum class Path : uint8_t { kScalar, kVector };
  static bool HasVectorPath() { return VectorKernel() != nullptr; }
  // Returns false, and keeps the path, when asked for a vector path there is none of.
  bool SetPath(Path path);
  Path CurrentPath() const { return kernel_ ? Path::kVector : Path::kScalar; }

  SlotProbe Probe(int slot) const;
  // The envelope counter T the next computation (SamplePosition() - 1) uses, for tests and tools.
  uint32_t EnvelopeCounter() const { return envCounter_; }
  size_t QueuedWrites() const { return queueCount_; }

 private:
  enum EnvState : uint8_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3 };

  // One operator slot: its private copy of the registers it reads (the die keeps a slot register
  // file; each slot sees a write when its own copy is made), the values derived from them, and
  // its running state. The values the per-sample path reads and writes are in lanes_.
  struct Slot {
    const uint16_t* wave = nullptr;
    uint8_t lane = 0;        // this slot's index in Lanes
    uint8_t curCol = 64;     // step-table column looked up each sample (kAttentionColumn: full path)
    uint8_t stepCol = 64;    // step-table column of the current state
    uint8_t tremSel = 0;     // 0 none, 1 shallow, 2 deep
    uint16_t level = 511;
    uint8_t state = kRelease;
    uint8_t key = 0;         // key input: channel KEY-ON, its rhythm key or the CSM key
    uint8_t csmKey = 0;      // keyed by a load pulse of timer 1 (start or overflow) in CSM mode
    uint16_t phaseOut = 0;   // pre-increment 10-bit phase of the last computation (slots 13, 17)
    int32_t voiceOut = 0;    // slots 13 and 14 in rhythm mode: the value, kept out of the feedback history
    int32_t lateOut = 0;     // slots 16 and 17: what the last computation put in the mix, single weight
    uint16_t attBase = 0;    // 4*TL + KSL attenuation
    uint8_t slCmp = 0;       // sustain level compared with level >> 4
    uint8_t instantAttack = 0;         // key-on jumps straight to level 0 (attack rate 60-63)
    uint8_t mixed = 0;       // outside rhythm mode the value is heard (carrier, or CON = 1)
    std::array<uint8_t, 4> rateCol{};  // step-table column per envelope state
    // register copies (this slot's view)
    uint8_t r20 = 0, r40 = 0, r60 = 0, r80 = 0, ws = 0;
    uint8_t fnumLow = 0, rB0 = 0, rC0 = 0;  // channel registers as seen by this slot
    uint8_t rBD = 0, r08 = 0;               // global registers as seen by this slot
  };

  using Lanes = opl2::Lanes;
  static constexpr int LaneOf(int slot) { return opl2::LaneOf(slot); }

  struct QueuedWrite {
    uint64_t clock;
    int64_t firstComp;   // earliest computation any part of the write can reach
    uint8_t reg;
    uint8_t value;
  };

  [[gnu::noinline]] void ApplyDue(int64_t comp);
  void ApplyWriteAt(const QueuedWrite& w, int64_t comp);
  void ApplyToSlot(int slot, uint8_t reg, uint8_t value);
  void UpdateSlot(int slot);
  void UpdateIncrement(Slot& s);
  void UpdateRhythmFlag(int64_t comp);
  void ReweighLateSlots(uint8_t rhythmBefore);
  void BeginComputation(int64_t comp);
  [[gnu::noinline]] void StepLfo(int64_t comp);
  struct OpResult {
    int32_t value;
    int32_t muted;  // -1 when the die's mute signal keeps the operator out of the mix
    int32_t heard;  // -1 when it is not muted and its connection puts it in the mix
  };
  void Refresh(Slot& s);
  [[gnu::noinline]] bool StepEnvelope(Slot& s, const uint8_t* stepRow);
  template <bool Steps, bool KeepPhase, int Lane, class Index>
  OpResult RunOperator(Slot& s, const uint8_t* stepRow, Index index);
  // Steps: some slot may step its envelope in this computation (else none looks at the table).
  // Late: the carrier is heard one sample later (channels 6-8).
  template <bool Steps, int Mod, bool Late>
  void RunChannel(int32_t& early, int32_t& late);
  template <bool Steps, bool All>
  void RunRhythmChannels(int32_t& early, int32_t& late);
  template <bool Steps>
  void RunChannels6To8(int32_t& early, int32_t& late);
  template <bool Steps>
  void RunComputation(int32_t& early, int32_t& late);
  template <bool Steps>
  void RunVectorComputation(int32_t& early, int32_t& late);
  void StepVectorSlots(int32_t& early);

  std::array<Slot, kSlots> slots_{};
  Lanes lanes_{};
  LaneKernel kernel_ = VectorKernel();  // nullptr: the scalar path
  Timers timers_;
  uint64_t position_ = 0;        // samples generated; the next one runs computation position_ - 1
  int32_t pendingLate_ = 0;      // slots 15-17 of the last computation, heard one sample later
  bool cymbalPhaseKept_ = false; // slot 17 leaves its phase for the next computation's hi-hat
  uint32_t noise_ = 0;           // noise register before slot 0 of the next computation; while no
                                 // slot sees rhythm mode, before slot 0 of computation noiseComp_
  int64_t noiseComp_ = -1;
  // Envelope counter: 18 bits whose carry out is added back at the next increment (so every wrap
  // skips the value 1). envCounter_ is T of the next computation; it steps after each one with p = 1.
  static constexpr uint32_t kEnvCounterBits = 18;
  uint32_t envCounter_ = 0;
  uint32_t envCarry_ = 0;
  const uint8_t* stepRow_ = nullptr;
  uint64_t stepColumns_ = 0;     // step-table columns 0-63 that step in this computation
  static constexpr int kStepColumns = 66;  // columns of the envelope step table (tables.h)
  std::array<uint32_t, kStepColumns> colSlots_{};  // per column: the slots whose curCol it is
  uint64_t colsInUse_ = 0;       // columns 0-63 some slot's curCol is
  std::array<int32_t, 3> trem8_{};  // tremolo attenuation in log units: none, shallow, deep (in att8)
  int vibPos_ = 0;
  int64_t lfoComp_ = -1;           // the next computation in which tremolo or vibrato moves
  static constexpr uint8_t kAllRhythmSlots = 0x3F;
  uint8_t rhythmSlots_ = 0;        // bit s - 12 set: slot s (12-17) sees rhythm mode

  // Timer 1 as CSM mode sees it, run in step with the computations.
  // While no slot sees CSM on, the overflows are not visited: csmOverflow_ may lag behind, and is
  // brought up to date (CatchUpCsm) before the preset or CSM mode changes.
  int64_t csmOverflow_ = INT64_MAX;  // computation of a timer-1 overflow (INT64_MAX: stopped)
  int64_t csmRelease_ = INT64_MAX;   // computation from which the CSM key is off again
  int64_t csmStart_ = INT64_MAX;     // computation of the load pulse of a timer-1 start
  uint8_t csmPreset_ = 0;
  bool csmOn_ = false;               // some slot sees CSM mode on
  void ApplyCsmTimerWrite(uint8_t reg, uint8_t value, int64_t comp);
  void CatchUpCsm(int64_t comp);
  void RunCsm(int64_t comp);
  int64_t NextCsmEvent() const { return std::min({csmOn_ ? csmOverflow_ : INT64_MAX, csmRelease_, csmStart_}); }

  std::array<QueuedWrite, kQueueCapacity> queue_{};
  size_t queueHead_ = 0;
  size_t queueCount_ = 0;
  int64_t nextEventComp_ = INT64_MAX;
  uint64_t lastClock_ = 0;
  bool wseTail_ = false;         // WSE as left by the last queued write
  uint8_t address_ = 0;          // latched by port 0
};

// Bits the YM3014 drops from a clamped sum, by its top bits (sum >> 9, offset by 64): the
// exponent is the smallest that fits.
inline constexpr std::array<uint8_t, 128> kDacShift = [] {
  std::array<uint8_t, 128> t{};
  for (int hi = -64; hi < 64; ++hi) {
    const uint32_t magnitude = static_cast<uint32_t>(hi ^ (hi >> 31));
    t[hi + 64] = static_cast<uint8_t>(std::bit_width(magnitude));
  }
  return t;
}();

// YM3014 DAC word of a channel sum: clamp to 16 bits, then keep 10 significant bits (the low bits
// dropped toward minus infinity).
[[gnu::always_inline]] constexpr int16_t DacWord(int32_t sum) {
  if (static_cast<uint32_t>(sum) + 32768u > 65535u) [[unlikely]] sum = sum < 0 ? -32768 : 32767;
  const int shift = kDacShift[(sum >> 9) + 64];
  return static_cast<int16_t>((sum >> shift) * (1 << shift));
}

}  // namespace opl2
