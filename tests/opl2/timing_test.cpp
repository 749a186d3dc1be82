// When writes take effect: the documented latencies of writes at script positions, writes landing
// elsewhere in a sample, the write queue.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "opl2/chip.h"
#include "session.h"

namespace {

using opl2_test::Session;

// Output of `setup` followed by `write` at position `at`, and the first sample where it differs
// from the same run without that write.
int FirstChangedSample(const std::function<void(Session&)>& setup, uint8_t reg, uint8_t value, int at) {
  auto run = [&](bool withWrite) {
    Session s;
    setup(s);
    s.Run(at - s.chip.SamplePosition());
    if (withWrite) s.W(reg, value);
    s.Run(400);
    return s.out;
  };
  const auto a = run(false), b = run(true);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return -1;
}

// All nine channels sounding: additive, so every operator is heard, AR 15, sustained.
void NineChannels(Session& s) {
  s.W(0x01, 0x20); s.Run(2);
  for (int slot = 0; slot < 18; ++slot) {
    const uint8_t o = static_cast<uint8_t>(slot + 2 * (slot / 6));
    s.W(0x20 + o, 0x21); s.Run(2);
    s.W(0x40 + o, 0x04); s.Run(2);
    s.W(0x60 + o, 0xF0); s.Run(2);
    s.W(0x80 + o, 0x0F); s.Run(2);
  }
  for (int c = 0; c < 9; ++c) {
    s.W(static_cast<uint8_t>(0xC0 + c), 0x01); s.Run(2);
    s.KeyOn(c, 300 + 37 * c, 4); s.Run(2);
  }
  s.Run(50);
}

// One operator on channel `c`: its carrier at full level, FM, modulator silent.
std::function<void(Session&)> CarrierOf(int c) {
  return [c](Session& s) {
    const uint8_t mod = static_cast<uint8_t>(6 * (c / 3) + c % 3 + 2 * (c / 3)), car = static_cast<uint8_t>(mod + 3);
    s.W(0x20 + mod, 0x21); s.Run(2);
    s.W(0x40 + mod, 0x3F); s.Run(2);
    s.W(0x20 + car, 0x21); s.Run(2);
    s.W(0x60 + car, 0xF0); s.Run(2);
    s.W(0x80 + car, 0x0F); s.Run(2);
    s.KeyOn(c, 580, 4); s.Run(2);
    s.Run(100);
  };
}

// Channel `c` as an FM pair: modulator audible in the carrier (TL 16), both at AR 15, sustained.
std::function<void(Session&)> FmPair(int c) {
  return [c](Session& s) {
    const uint8_t mod = static_cast<uint8_t>(6 * (c / 3) + c % 3 + 2 * (c / 3)), car = static_cast<uint8_t>(mod + 3);
    for (uint8_t o : {mod, car}) {
      s.W(0x20 + o, 0x21); s.Run(2);
      s.W(0x60 + o, 0xF0); s.Run(2);
      s.W(0x80 + o, 0x0F); s.Run(2);
    }
    s.W(0x40 + mod, 0x10); s.Run(2);
    s.KeyOn(c, 580, 4); s.Run(2);
    s.Run(100);
  };
}

TEST(Opl2Latency, FirstChangedOutputSampleAfterAWriteAtPositionN) {
  constexpr int n = 400;
  struct Case {
    const char* what;
    std::function<void(Session&)> setup;
    uint8_t reg, value;
    int after;  // first changed output sample - n
  };
  auto silent = [](Session& s) {
    s.W(0x23, 0x21); s.Run(2);
    s.W(0x63, 0xF0); s.Run(2);
    s.W(0x83, 0x0F); s.Run(2);
    s.W(0x40, 0x3F); s.Run(2);
    s.W(0xA0, 0x44); s.Run(2);
  };
  const Case cases[] = {
      {"TL, channel 0 carrier", CarrierOf(0), 0x43, 0x08, 2},
      {"TL, channel 6 carrier", CarrierOf(6), 0x53, 0x08, 3},
      {"block, channel 0 carrier", CarrierOf(0), 0xB0, 0x3E, 2},
      {"block, channel 6 carrier", CarrierOf(6), 0xB6, 0x3E, 3},
      {"key-on with AR 15, channel 0", silent, 0xB0, 0x32, 2},
      {"connection, channel 4", FmPair(4), 0xC4, 0x01, 1},
      {"connection, channel 1", FmPair(1), 0xC1, 0x01, 2},
      {"connection, channel 7 (modulator added)", FmPair(7), 0xC7, 0x01, 1},
      {"rhythm mode on, tom and hi-hat keyed", CarrierOf(8), 0xBD, 0x25, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstChangedSample(c.setup, c.reg, c.value, n) - n, c.after) << c.what;
}

TEST(Opl2Latency, FeedbackReachesChannelsSixToEightOneSampleSooner) {
  // Modulator heard directly (additive) with a feedback change at n: n+2 on channels 0-5, n+1 on 6-8.
  for (int c = 0; c < 9; ++c) {
    auto setup = [c](Session& s) {
      const uint8_t mod = static_cast<uint8_t>(6 * (c / 3) + c % 3 + 2 * (c / 3));
      s.W(0x20 + mod, 0x21); s.Run(2);
      s.W(0x60 + mod, 0xF0); s.Run(2);
      s.W(0x80 + mod, 0x0F); s.Run(2);
      s.W(0x43 + mod, 0x3F); s.Run(2);
      s.W(static_cast<uint8_t>(0xC0 + c), 0x01); s.Run(2);
      s.KeyOn(c, 580, 4); s.Run(2);
      s.Run(100);
    };
    EXPECT_EQ(FirstChangedSample(setup, static_cast<uint8_t>(0xC0 + c), 0x0F, 400) - 400, c < 6 ? 2 : 1) << "channel " << c;
  }
}

// Computation in which each slot first shows a changed value after a write with its data strobe
// at master clock 72 * 500 + offset.
std::vector<int> FirstComputationPerSlot(uint8_t (*reg)(int slot), uint8_t value, int offset, int from, int to) {
  std::vector<int> first(18, -1);
  for (int slot = from; slot < to; ++slot) {
    auto run = [&](bool withWrite) {
      Session s;
      NineChannels(s);
      s.W(0xBD, 0x00);
      s.Run(500 - s.chip.SamplePosition());
      if (withWrite) s.chip.Write(72 * 500 + offset, reg(slot), value);
      std::vector<int> values;
      for (int i = 0; i < 6; ++i) values.push_back(s.Step(slot));  // computations 499..504
      return values;
    };
    const auto a = run(false), b = run(true);
    for (int i = 0; i < 6 && first[slot] < 0; ++i)
      if (a[i] != b[i]) first[slot] = 499 + i;
  }
  return first;
}

uint8_t TotalLevelReg(int slot) { return static_cast<uint8_t>(0x40 + slot + 2 * (slot / 6)); }

TEST(Opl2WriteTiming, OperatorWritesInTheScriptPlacementReachEverySlotNextSample) {
  const auto first = FirstComputationPerSlot(TotalLevelReg, 0x20, 4, 0, 18);
  for (int slot = 0; slot < 18; ++slot) EXPECT_EQ(first[slot], 501) << "slot " << slot;
}

TEST(Opl2WriteTiming, ADataStrobeAt16MissesSlotsZeroToTwo) {
  // The die: with the strobe at 72n + 16, slots 0-2 take the write one sample later.
  const auto first = FirstComputationPerSlot(TotalLevelReg, 0x20, 16, 0, 18);
  for (int slot = 0; slot < 18; ++slot) EXPECT_EQ(first[slot], slot < 3 ? 502 : 501) << "slot " << slot;
}

TEST(Opl2WriteTiming, StrobesLaterInASampleReachTheSlotsLater) {
  // The pass (18 * computation + slot) from which a write is seen: the slots that see it in the
  // earlier of two computations are always the last ones, and sweeping the strobe across one
  // sample moves that pass on monotonically by at most one sample.
  int previous = -1, firstPass = -1;
  for (int offset = 0; offset < 72; offset += 5) {
    const auto first = FirstComputationPerSlot(TotalLevelReg, 0x20, offset, 0, 18);
    const int earliest = *std::min_element(first.begin(), first.end());
    int split = 18;
    for (int slot = 17; slot >= 0 && first[slot] == earliest; --slot) split = slot;
    for (int slot = 0; slot < 18; ++slot)
      EXPECT_EQ(first[slot], slot < split ? earliest + 1 : earliest) << "offset " << offset << " slot " << slot;
    const int pass = 18 * earliest + split;
    if (firstPass < 0) firstPass = pass;
    EXPECT_GE(pass, previous) << "offset " << offset;
    previous = pass;
  }
  EXPECT_LE(previous - firstPass, 18);
}

TEST(Opl2WriteTiming, GlobalWritesAt16MissSlotsZeroAndOne) {
  // Deep tremolo (BD bit 7) seen per slot: every operator has AM on; around sample 6700 the
  // tremolo value is at its peak of 105, so deep (26 units) and shallow (6) differ clearly.
  auto withAm = [](Session& s) {
    for (int slot = 0; slot < 18; ++slot) {
      s.W(static_cast<uint8_t>(0x20 + slot + 2 * (slot / 6)), 0xA1);
      s.Run(2);
    }
  };
  for (int offset : {8, 16}) {
    std::vector<int> first(18, -1);
    for (int slot = 0; slot < 18; ++slot) {
      auto run = [&](bool withWrite) {
        Session s;
        NineChannels(s);
        withAm(s);
        s.Run(6700 - s.chip.SamplePosition());
        if (withWrite) s.chip.Write(72 * 6700 + offset, 0xBD, 0x80);
        std::vector<int> values;
        for (int i = 0; i < 4; ++i) values.push_back(s.Step(slot));
        return values;
      };
      const auto a = run(false), b = run(true);
      for (int i = 0; i < 4 && first[slot] < 0; ++i)
        if (a[i] != b[i]) first[slot] = 6699 + i;
    }
    for (int slot = 0; slot < 18; ++slot)
      EXPECT_EQ(first[slot], offset == 16 && slot < 2 ? 6701 : 6700) << "offset " << offset << " slot " << slot;
  }
}

TEST(Opl2WriteQueue, FullQueueIsReportedAndRetryingAfterGeneratingGivesTheSameSound) {
  // Many future writes: a note whose F-number changes every 3 samples.
  std::vector<std::pair<uint64_t, uint8_t>> fnums;
  for (int i = 0; i < 1500; ++i) fnums.push_back({72u * (300 + 3 * i) + 4, static_cast<uint8_t>(i * 7)});
  auto prepare = [](Session& s) {
    s.CarrierOnly();
    s.KeyOn(0, 580, 4);
    s.Run(2);
  };
  // Reference: generate up to each write before making it.
  Session paced;
  prepare(paced);
  for (auto [clock, v] : fnums) {
    paced.Run(clock / 72 - paced.chip.SamplePosition());
    ASSERT_TRUE(paced.chip.Write(clock, 0xA0, v));
  }
  paced.Run(5000 + 300 - paced.chip.SamplePosition());

  // Queued: write ahead until the queue is full, then generate up to the write and retry.
  Session queued;
  prepare(queued);
  size_t refused = 0;
  for (auto [clock, v] : fnums) {
    if (!queued.chip.Write(clock, 0xA0, v)) {
      ++refused;
      EXPECT_EQ(queued.chip.QueuedWrites(), opl2::Chip::kQueueCapacity);
      queued.Run(clock / 72 - queued.chip.SamplePosition());
      ASSERT_TRUE(queued.chip.Write(clock, 0xA0, v));
    }
  }
  queued.Run(5000 + 300 - queued.chip.SamplePosition());
  EXPECT_GT(refused, 0u);
  EXPECT_EQ(queued.out, paced.out);
}

TEST(Opl2WriteQueue, AWriteInThePastTakesEffectAtTheEarliestPoint) {
  auto run = [](uint64_t clock) {
    Session s;
    s.CarrierOnly();
    s.Run(1000 - s.chip.SamplePosition());
    s.chip.Write(clock, 0xA0, 0x44);
    s.chip.Write(clock, 0xB0, 0x32);
    s.Run(500);
    return s.out;
  };
  EXPECT_EQ(run(72 * 10), run(72 * 1000));
}

TEST(Opl2Ports, PortWritesLatchTheAddressFirst) {
  auto viaPorts = [] {
    Session s;
    s.CarrierOnly();
    const uint64_t t = 72 * s.chip.SamplePosition();
    s.chip.WritePort(0, 0xA0, t);
    s.chip.WritePort(1, 0x44, t + 20);
    s.chip.WritePort(1, 0x44, t + 120);  // a second data write to the same latched address
    s.chip.WritePort(0, 0xB0, t + 220);
    s.chip.WritePort(1, 0x32, t + 240);
    s.Run(2000);
    return s.out;
  };
  auto viaWrite = [] {
    Session s;
    s.CarrierOnly();
    const uint64_t t = 72 * s.chip.SamplePosition();
    s.chip.Write(t + 20, 0xA0, 0x44);
    s.chip.Write(t + 120, 0xA0, 0x44);
    s.chip.Write(t + 240, 0xB0, 0x32);
    s.Run(2000);
    return s.out;
  };
  const auto a = viaPorts();
  EXPECT_EQ(a, viaWrite());
  EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](int16_t v) { return v != 0; }));
}

}  // namespace
