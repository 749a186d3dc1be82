// The replay engine's speed on a nine-channel song with an effect on every channel in every row:
//   Render     the whole render (program on the headless host, every register write into the
//              chip, every sample generated), as seconds of sound per second of wall time;
//   Sequencer  Play Song alone in virtual time (no chip), as the time of one tick of nine
//              channels (the row start or one of the Speed effect passes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "editor/play_commands.h"
#include "host/headless/headless_host.h"
#include "commands/song_render.h"
#include "platform/machine.h"
#include "replay/effects.h"
#include "replay/sequencer.h"
#include "shell/program.h"
#include "shell/tracker.h"
#include "song/module_file.h"

namespace {

using namespace fennick;
namespace fx = replay::effect;

constexpr int kPatterns = 4;
constexpr int kSpeed = 6;

// Four patterns; each channel cycles through notes, arpeggio, slides, portamento, volume slide,
// set volume and release, offset by channel so every row mixes them.
void BuildSong(song::Song& s) {
  s.Patterns.ReleaseAll();
  for (int p = 0; p < kPatterns; ++p) s.Patterns.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = kPatterns;
  for (int n = 1; n <= 9; ++n) {
    s.InstrumentNumber(n) = song::Instrument{{static_cast<uint8_t>(n % 8 * 2), 0x21, 0x01, 0xF2, 0xD3, 0x44, 0x35,
                                              0, static_cast<uint8_t>(n % 4), static_cast<uint8_t>(0x10 + n), 0x02}};
  }
  for (int p = 0; p < kPatterns; ++p) {
    for (int row = 0; row < song::kRows; ++row) {
      for (int k = 0; k < song::kChannels; ++k) {
        const int step = (row + k) % 8;
        const auto note = static_cast<uint8_t>(1 + (row * 5 + k * 3 + p * 7) % 36);
        song::PatternCell cell{};
        switch (step) {
          case 0: cell = {note, static_cast<uint8_t>(k + 1), fx::kArpeggio, 3, 7}; break;
          case 1: cell = {0, 0, fx::kSlideUp, 0, 3}; break;
          case 2: cell = {0, 0, fx::kSlideDown, 0, 2}; break;
          case 3: cell = {0, 0, fx::kVolumeSlide, 1, 3}; break;
          case 4: cell = {note, 0, fx::kPortamento, 0, 8}; break;
          case 5: cell = {0, 0, fx::kPortamento, 0, 8}; break;
          case 6: cell = {0, static_cast<uint8_t>(k + 1), fx::kSetVolume, 3, 0}; break;
          default: cell = {0, 0, fx::kRelease, 0, 0}; break;
        }
        s.Patterns[p].At(row, k) = cell;
      }
    }
  }
  s.Patterns[0].At(0, 8).effect = fx::kSetSpeed;
  s.Patterns[0].At(0, 8).paramHigh = 0;
  s.Patterns[0].At(0, 8).paramLow = kSpeed;
  for (int i = 0; i < kPatterns; ++i) s.OrderList[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  s.SongLength = kPatterns;
  s.FrameRate = 50;
}

class NullSink : public commands::RenderSink {
 public:
  bool Begin(std::string&) override { return true; }
  bool RegisterWrite(uint64_t, uint8_t, uint8_t, std::string&) override { return true; }
  bool Samples(const int16_t* s, size_t n, std::string&) override {
    if (n) benchmark::DoNotOptimize(s[n - 1]);
    return true;
  }
};

void Render(benchmark::State& state) {
  song::Song s;
  BuildSong(s);
  const std::string path = "/tmp/fennick_bench_replay_" + std::to_string(::getpid()) + ".fnk";
  const auto bytes = song::WriteModule(s);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  commands::RenderOptions options;
  options.songPath = path;
  double soundSeconds = 0;
  for (auto _ : state) {
    NullSink sink;
    const commands::RenderResult r = commands::RenderSong(options, sink);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    soundSeconds += static_cast<double>(r.chipSamples) / (3579545.0 / 72.0);
  }
  std::remove(path.c_str());
  // Seconds of sound per second of CPU time ("sound_seconds=N/s"): the render runs N times as
  // fast as real time.
  state.counters["sound_seconds"] = benchmark::Counter(soundSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(Render)->Unit(benchmark::kMillisecond);

// Ends Play Song after a number of rows.
class RowLimit : public replay::ListenerInFront {
 public:
  explicit RowLimit(int rows) : rows_(rows) {}
  bool StartPosition(replay::ReplayContext&, uint16_t) override { return true; }
  bool StopAfterRow(replay::ReplayContext&) override { return ++played_ >= rows_; }

 private:
  int rows_;
  int played_ = 0;
};

void Sequencer(benchmark::State& state) {
  host::HeadlessHost host;
  host.SetRecordOplWrites(false);
  platform::Machine machine(host);
  Tracker t(machine);
  shell::StartUp(t, shell::StartOptions{false, std::nullopt});
  BuildSong(t.song);
  constexpr int kRows = kPatterns * song::kRows;
  double ticks = 0;
  for (auto _ : state) {
    t.editor.CurrentPattern = 0;
    t.editor.OrderCursor = 0;
    t.editor.WorkPattern = t.song.Patterns[0];
    RowLimit limit(kRows);
    limit.PutInFront(t);
    editor::PlaySongFromPosition(t);
    limit.TakeAway();
    ticks += kRows * (kSpeed + 1);
  }
  // Time per tick of nine channels (row start or effect pass), port accesses and waits included.
  state.counters["per_tick"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sequencer)->Unit(benchmark::kMillisecond);

}  // namespace
