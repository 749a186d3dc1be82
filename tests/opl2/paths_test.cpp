// The scalar and the vector path give the same samples and the same slot states, on random
// register streams that land anywhere in a sample and switch rhythm and CSM mode, key channels
// and drums, and restart envelopes while their slots step.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "opl2/chip.h"

namespace {

using opl2::Chip;

struct Write {
  uint64_t clock;
  uint8_t reg, value;
};

// A random stream: mostly operator and channel registers, keys toggled often, rhythm mode and the
// drums now and then, CSM with timer 1 at times; gaps from a single master clock to a few hundred
// samples.
std::vector<Write> RandomStream(uint32_t seed, uint64_t samples) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  std::vector<Write> w;
  uint64_t clock = 8;
  w.push_back({clock, 0x01, 0x20});
  while (true) {
    clock += pick(4) == 0 ? 1 + pick(200) : 72 * (1 + pick(300)) + pick(72);
    if (clock >= samples * opl2::kMasterClocksPerSample) break;
    const int slotOffset = pick(18);
    const uint8_t op = static_cast<uint8_t>(slotOffset + 2 * (slotOffset / 6));
    const uint8_t ch = static_cast<uint8_t>(pick(9));
    const uint8_t v = static_cast<uint8_t>(rng());
    switch (pick(14)) {
      case 0: w.push_back({clock, static_cast<uint8_t>(0x20 + op), v}); break;
      case 1: w.push_back({clock, static_cast<uint8_t>(0x40 + op), static_cast<uint8_t>(v & 0xCF)}); break;
      case 2: w.push_back({clock, static_cast<uint8_t>(0x60 + op), static_cast<uint8_t>(v | 0x80)}); break;
      case 3: w.push_back({clock, static_cast<uint8_t>(0x80 + op), v}); break;
      case 4: w.push_back({clock, static_cast<uint8_t>(0xE0 + op), v}); break;
      case 5: w.push_back({clock, static_cast<uint8_t>(0xA0 + ch), v}); break;
      case 6: case 7: case 8: w.push_back({clock, static_cast<uint8_t>(0xB0 + ch), v}); break;
      case 9: w.push_back({clock, static_cast<uint8_t>(0xC0 + ch), v}); break;
      case 10: w.push_back({clock, 0xBD, static_cast<uint8_t>(pick(3) ? v & 0xDF : v)}); break;
      case 11: w.push_back({clock, 0x08, static_cast<uint8_t>(pick(4) ? 0x00 : v & 0xC0)}); break;
      case 12: w.push_back({clock, 0x02, v}); break;
      default: w.push_back({clock, 0x04, static_cast<uint8_t>(pick(2) ? 0x01 : pick(2) ? 0x00 : 0x80)}); break;
    }
  }
  return w;
}

std::vector<int16_t> Render(const std::vector<Write>& writes, uint64_t samples, Chip::Path path,
                            std::vector<opl2::SlotProbe>* states) {
  Chip chip;
  EXPECT_TRUE(chip.SetPath(path));
  std::vector<int16_t> out(samples);
  auto generateTo = [&](uint64_t position) {
    if (position > chip.SamplePosition()) chip.Generate(out.data() + chip.SamplePosition(), position - chip.SamplePosition());
  };
  for (const Write& w : writes) {
    // Up to the sample of the write, so that probes see the slots at comparable points.
    generateTo(w.clock / opl2::kMasterClocksPerSample);
    if (!chip.Write(w.clock, w.reg, w.value)) ADD_FAILURE() << "queue full";
    for (int s = 0; s < opl2::kSlots; ++s) states->push_back(chip.Probe(s));
  }
  generateTo(samples);
  return out;
}

TEST(Opl2Paths, ScalarAndVectorAgreeOnRandomStreams) {
  if (!Chip::HasVectorPath()) GTEST_SKIP() << "no vector path in this build or on this processor";
  constexpr uint64_t kSamples = 400'000;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<Write> writes = RandomStream(seed, kSamples);
    std::vector<opl2::SlotProbe> scalarStates, vectorStates;
    const std::vector<int16_t> scalar = Render(writes, kSamples, Chip::Path::kScalar, &scalarStates);
    const std::vector<int16_t> vector = Render(writes, kSamples, Chip::Path::kVector, &vectorStates);
    size_t first = 0;
    while (first < kSamples && scalar[first] == vector[first]) ++first;
    EXPECT_EQ(first, kSamples) << "first difference at sample " << first;
    size_t nonZero = 0;
    for (int16_t v : scalar) nonZero += v != 0;
    EXPECT_GT(nonZero, kSamples / 4) << "the stream should mostly sound";
    ASSERT_EQ(scalarStates.size(), vectorStates.size());
    for (size_t i = 0; i < scalarStates.size(); ++i) {
      const opl2::SlotProbe& a = scalarStates[i];
      const opl2::SlotProbe& b = vectorStates[i];
      ASSERT_TRUE(a.level == b.level && a.state == b.state && a.phase == b.phase && a.lastOutput == b.lastOutput)
          << "slot " << i % opl2::kSlots << " after write " << i / opl2::kSlots;
    }
  }
}

}  // namespace
