// Chip samples per second and real-time multiple for a busy nine-channel patch and for rhythm
// mode, on the scalar and on the vector path, plus the memory one Chip takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "opl2/chip.h"

namespace {

constexpr size_t kBlock = 1024;

// Writes a register at the chip's current position (operator-register timing) and lets two
// samples pass, as a driver would.
void Set(opl2::Chip& chip, uint8_t reg, uint8_t value) {
  chip.Write(chip.SamplePosition() * opl2::kMasterClocksPerSample + 4, reg, value);
  int16_t scratch[2];
  chip.Generate(scratch, 2);
}

// All nine channels: mixed waveforms, feedback 0-7, vibrato and deep tremolo on many operators,
// FM and additive.
void NineChannels(opl2::Chip& chip) {
  Set(chip, 0x01, 0x20);
  Set(chip, 0xBD, 0xC0);
  for (int c = 0; c < 9; ++c) {
    const uint8_t mod = static_cast<uint8_t>(6 * (c / 3) + c % 3 + 2 * (c / 3)), car = static_cast<uint8_t>(mod + 3);
    Set(chip, 0x20 + mod, c % 2 ? 0xE1 : 0x61);
    Set(chip, 0x20 + car, c % 3 ? 0xE2 : 0xA1);
    Set(chip, 0x40 + mod, static_cast<uint8_t>(0x10 + c));
    Set(chip, 0x60 + mod, 0xF3);
    Set(chip, 0x60 + car, 0xF2);
    Set(chip, 0x80 + mod, 0x25);
    Set(chip, 0x80 + car, 0x36);
    Set(chip, 0xE0 + mod, static_cast<uint8_t>(c % 4));
    Set(chip, 0xE0 + car, static_cast<uint8_t>((c + 1) % 4));
    Set(chip, static_cast<uint8_t>(0xC0 + c), static_cast<uint8_t>((c << 1) | (c == 4 || c == 7)));
    const int fnum = 0x244 + 40 * c;
    Set(chip, static_cast<uint8_t>(0xA0 + c), static_cast<uint8_t>(fnum & 0xFF));
    Set(chip, static_cast<uint8_t>(0xB0 + c), static_cast<uint8_t>(0x20 | ((2 + c % 4) << 2) | (fnum >> 8)));
  }
}

void Rhythm(opl2::Chip& chip) {
  NineChannels(chip);
  const std::pair<uint8_t, uint8_t> drums[] = {{0x50, 0x0A}, {0x70, 0xF8}, {0x90, 0x48}, {0x73, 0xF6}, {0x93, 0x48},
                                               {0x71, 0xF9}, {0x91, 0x89}, {0x74, 0xF8}, {0x94, 0x68}, {0x72, 0xF7},
                                               {0x92, 0x57}, {0x75, 0xF7}, {0x95, 0x67}, {0xBD, 0xFF}};
  for (auto [reg, value] : drums) Set(chip, reg, value);
}

void Run(benchmark::State& state, void (*setup)(opl2::Chip&), opl2::Chip::Path path) {
  auto chip = std::make_unique<opl2::Chip>();
  if (!chip->SetPath(path)) {
    state.SkipWithError("no vector path in this build or on this processor");
    return;
  }
  setup(*chip);
  std::vector<int16_t> out(kBlock);
  for (auto _ : state) {
    chip->Generate(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  const double samples = double(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["samples_per_s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
  state.counters["realtime_multiple"] = benchmark::Counter(samples / opl2::kSampleRate, benchmark::Counter::kIsRate);
}

void BM_NineChannelsVibratoTremoloFeedback(benchmark::State& state) { Run(state, NineChannels, opl2::Chip::Path::kVector); }
void BM_RhythmMode(benchmark::State& state) { Run(state, Rhythm, opl2::Chip::Path::kVector); }
void BM_NineChannelsScalarPath(benchmark::State& state) { Run(state, NineChannels, opl2::Chip::Path::kScalar); }
void BM_RhythmModeScalarPath(benchmark::State& state) { Run(state, Rhythm, opl2::Chip::Path::kScalar); }

// sizeof(Chip), and the heap a Chip uses while generating (there should be none).
void BM_ChipMemory(benchmark::State& state) {
  size_t heap = 0;
  auto storage = std::make_unique<std::byte[]>(sizeof(opl2::Chip));  // new[] is aligned enough
  static_assert(alignof(opl2::Chip) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto* chip = new (storage.get()) opl2::Chip();
    Rhythm(*chip);
    int16_t out[256];
    chip->Generate(out, 256);
    heap = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(out);
    chip->~Chip();
  }
  state.counters["chip_bytes"] = double(sizeof(opl2::Chip));
  state.counters["heap_bytes"] = double(heap);
}

BENCHMARK(BM_NineChannelsVibratoTremoloFeedback);
BENCHMARK(BM_RhythmMode);
BENCHMARK(BM_NineChannelsScalarPath);
BENCHMARK(BM_RhythmModeScalarPath);
BENCHMARK(BM_ChipMemory)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
