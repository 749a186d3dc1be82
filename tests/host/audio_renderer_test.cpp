// Stamped writes through the ring and the chip renderer land on exactly the samples where the
// chip, driven directly, puts them.
#include <gtest/gtest.h>

#include <vector>

#include "host/chip_renderer/chip_renderer.h"
#include "host/audio/spsc_ring.h"

namespace fennick::host {
namespace {

// The chip driven directly: generate up to each write's sample, hand it the write at its master
// clock, and so on to the end.
std::vector<int16_t> DirectRender(const std::vector<StampedWrite>& writes, size_t samples) {
  opl2::Chip chip;
  std::vector<int16_t> out(samples);
  size_t done = 0;
  for (const StampedWrite& w : writes) {
    const size_t at = std::min<size_t>(samples, w.clock / platform::kPcClocksPerChipSample);
    if (at > done) {
      chip.Generate(out.data() + done, at - done);
      done = at;
    }
    EXPECT_TRUE(chip.Write(3 * w.clock, w.reg, w.value));
  }
  chip.Generate(out.data() + done, samples - done);
  return out;
}

// A note on channel `ch` keyed on at `t` and off at `t + length`, with every register write of
// its instrument before it, spaced like the program's writes (43 PC clocks).
void AddNote(std::vector<StampedWrite>& w, platform::PcClock t, int ch, int fnum, platform::PcClock length) {
  static constexpr int kModulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  const auto op = static_cast<uint8_t>(kModulator[ch]);
  const struct {
    uint8_t reg, value;
  } patch[] = {{static_cast<uint8_t>(0x20 + op), 0x21}, {static_cast<uint8_t>(0x23 + op), 0x01},
               {static_cast<uint8_t>(0x40 + op), 0x18}, {static_cast<uint8_t>(0x43 + op), 0x00},
               {static_cast<uint8_t>(0x60 + op), 0xF4}, {static_cast<uint8_t>(0x63 + op), 0xF2},
               {static_cast<uint8_t>(0x80 + op), 0x46}, {static_cast<uint8_t>(0x83 + op), 0x46},
               {static_cast<uint8_t>(0xC0 + ch), 0x0A}, {static_cast<uint8_t>(0xA0 + ch), static_cast<uint8_t>(fnum)}};
  for (const auto& p : patch) {
    w.push_back({t, p.reg, p.value});
    t += 43;
  }
  const auto b0 = static_cast<uint8_t>(0xB0 + ch);
  w.push_back({t, b0, static_cast<uint8_t>(0x30 | (fnum >> 8))});
  w.push_back({t + length, b0, static_cast<uint8_t>(0x10 | (fnum >> 8))});
}

std::vector<StampedWrite> Sorted(std::vector<StampedWrite> w) {
  std::stable_sort(w.begin(), w.end(), [](const StampedWrite& a, const StampedWrite& b) { return a.clock < b.clock; });
  return w;
}

struct RenderCase {
  const char* name;
  std::vector<StampedWrite> writes;
  size_t samples;
};

std::vector<RenderCase> Cases() {
  std::vector<RenderCase> cases;
  {
    // Notes starting at odd clocks within their samples, overlapping on three channels; a
    // key-off followed closely by a key-on of the same channel.
    std::vector<StampedWrite> w;
    AddNote(w, 1001, 0, 0x244, 24 * 900 + 5);
    AddNote(w, 24 * 300 + 17, 1, 0x1A0, 24 * 700);
    AddNote(w, 24 * 1200 + 23, 2, 0x2B0, 24 * 400 + 1);
    AddNote(w, 24 * 1950 + 2, 0, 0x200, 24 * 300);
    cases.push_back({"overlapping notes", Sorted(w), 3000});
  }
  {
    // More writes in one go than the chip's queue holds: the renderer must generate its way
    // through them, keeping each at its clock.
    std::vector<StampedWrite> w;
    platform::PcClock t = 24 * 50 + 11;
    for (int i = 0; i < 1500; ++i, t += 43) w.push_back({t, static_cast<uint8_t>(0xA0 + i % 9), static_cast<uint8_t>(i * 7)});
    AddNote(w, t, 4, 0x2A0, 24 * 600);
    cases.push_back({"a burst longer than the chip's queue", w, 4500});
  }
  return cases;
}

TEST(AudioRenderer, WritesThroughTheRingLandWhereTheChipPutsThemDirectly) {
  for (const RenderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> expected = DirectRender(c.writes, c.samples);
    // Every write queued before rendering, then rendered in uneven pieces (the device's and the
    // resampler's requests never line up with the writes).
    SpscRing<StampedWrite, 4096> ring;
    for (const StampedWrite& w : c.writes) ASSERT_TRUE(ring.TryPush(w));
    ChipRenderer renderer;
    std::vector<int16_t> got(c.samples);
    static constexpr size_t kPieces[] = {1, 64, 7, 480, 33, 2, 441};
    size_t done = 0;
    for (size_t i = 0; done < c.samples; ++i) {
      const size_t n = std::min(kPieces[i % std::size(kPieces)], c.samples - done);
      renderer.Render(got.data() + done, n, [&](StampedWrite& w) { return ring.TryPop(w); });
      done += n;
    }
    ASSERT_EQ(got, expected);
    EXPECT_NE(std::count(got.begin(), got.end(), 0), static_cast<ptrdiff_t>(got.size())) << "silent";
    EXPECT_EQ(RenderWrites(c.writes, c.samples), expected);
  }
}

TEST(AudioRenderer, WritesArrivingWhileRenderingAreTakenAtTheirSample) {
  // The program thread stays ahead of the renderer: each write arrives a little before its
  // sample is rendered.
  std::vector<StampedWrite> w;
  AddNote(w, 24 * 100 + 9, 3, 0x2C0, 24 * 500 + 3);
  AddNote(w, 24 * 700 + 1, 3, 0x180, 24 * 200);
  const size_t samples = 1200;
  const std::vector<int16_t> expected = DirectRender(w, samples);
  SpscRing<StampedWrite, 64> ring;
  ChipRenderer renderer;
  std::vector<int16_t> got(samples);
  size_t next = 0;
  for (size_t done = 0; done < samples; done += 40) {
    const platform::PcClock horizon = (done + 80) * platform::kPcClocksPerChipSample;
    while (next < w.size() && w[next].clock < horizon) ASSERT_TRUE(ring.TryPush(w[next++]));
    renderer.Render(got.data() + done, 40, [&](StampedWrite& x) { return ring.TryPop(x); });
  }
  EXPECT_EQ(got, expected);
}

TEST(AudioRenderer, AWriteStampedInThePastIsAppliedAtOnce) {
  ChipRenderer renderer;
  std::vector<StampedWrite> patch;
  AddNote(patch, 0, 0, 0x244, 24 * 100000);
  patch.pop_back();  // no key-off
  const StampedWrite keyOn = patch.back();
  patch.pop_back();
  std::vector<int16_t> out(2000);
  size_t i = 0;
  renderer.Render(out.data(), 1000, [&](StampedWrite& w) {
    if (i == patch.size()) return false;
    w = patch[i++];
    return true;
  });
  EXPECT_EQ(std::count(out.begin(), out.begin() + 1000, 0), 1000);
  // The key-on comes late, stamped at sample 10: it sounds from the frontier on, as a key-on
  // at sample 1000 would.
  bool given = false;
  renderer.Render(out.data() + 1000, 1000, [&](StampedWrite& w) {
    if (given) return false;
    w = {24 * 10, keyOn.reg, keyOn.value};
    given = true;
    return true;
  });
  patch.push_back({24 * 1000, keyOn.reg, keyOn.value});
  EXPECT_EQ(out, DirectRender(patch, 2000));
}

TEST(AudioRenderer, ANoteArrivingLateSoundsAsTheSameNoteMovedToTheFrontier) {
  // A whole note (instrument, frequency, key-on) stamped at sample 300 arrives when the chip has
  // generated 1000 samples, and a second note comes at its own time after a pause. The late
  // burst keeps its spacing from the frontier on: the chip takes the carrier's attack before the
  // key-on, as it would have on time (at one clock, the key-on would run with the old attack
  // rate and the note would never rise). The pause before the key-off absorbs the delay.
  std::vector<StampedWrite> late;
  AddNote(late, 24 * 300 + 5, 0, 0x244, 24 * 1500);
  std::vector<StampedWrite> onTime;
  AddNote(onTime, 24 * 3000 + 7, 1, 0x1A0, 24 * 500);
  const size_t samples = 4000;

  ChipRenderer renderer;
  std::vector<int16_t> got(samples);
  renderer.Generate(got.data(), 1000);
  std::vector<StampedWrite> given = late;
  given.insert(given.end(), onTime.begin(), onTime.end());
  size_t next = 0;
  renderer.Render(got.data() + 1000, samples - 1000, [&](StampedWrite& w) {
    if (next == given.size()) return false;
    w = given[next++];
    return true;
  });

  // Expected: the burst moved as a whole so that its first write is at the frontier; the
  // key-off, long after it, and the second note at their stamps.
  std::vector<StampedWrite> expected = given;
  const platform::PcClock shift = 24 * 1000 - late.front().clock;
  for (size_t i = 0; i + 1 < late.size(); ++i) expected[i].clock += shift;
  expected = Sorted(expected);
  const std::vector<int16_t> want = DirectRender(expected, samples);
  ASSERT_EQ(got, want);
  int peak = 0;
  for (size_t i = 1000; i < 2500; ++i) peak = std::max(peak, std::abs(static_cast<int>(got[i])));
  EXPECT_GT(peak, 1000) << "the late note is silent";
}

}  // namespace
}  // namespace fennick::host
