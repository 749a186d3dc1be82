// The measuring end of the sound-path tests: records a sound server's source with the time of
// every sample, and checks recordings of raw signed 16-bit little-endian mono samples.
//
//   audio_analyze FILE RATE EXPECTED_HZ MIN_RMS MIN_SECONDS
//       Finds where the note sounds, then measures its pitch (interpolated zero crossings over
//       the steady middle part) and its level (RMS relative to full scale). Exit 0 when the
//       pitch is within 1 % and the level above MIN_RMS for at least MIN_SECONDS.
//   audio_analyze record SOURCE RATE SECONDS FILE [--key-at S COMMAND]
//       Records SOURCE (a sink's monitor) into FILE, and into FILE.clock the monotonic time at
//       which each read of a millisecond came back. With --key-at, runs COMMAND (through the
//       shell) S seconds in, and FILE.clock starts with the monotonic times before and after it.
//   audio_analyze latency FILE RATE [KEY_NS]
//       The time from the key (KEY_NS, or the one FILE.clock holds) to the first sound after it.
//       A key sent with tmux send-keys has reached the pane before the command returns: the
//       figure counts from then, and the time from the start of sending is shown too.
//   audio_analyze gaps FILE RATE EXPECTED_HZ
//       Gaps in a steady sine: every zero-crossing interval more than half a sample off the
//       note's period (a dropout, a skip or inserted silence), counted and listed.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::vector<double> ReadSamples(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> x(bytes.size() / 2);
  for (size_t i = 0; i < x.size(); ++i) {
    const auto lo = static_cast<uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[2 * i + 1]);
    x[i] = static_cast<int16_t>(lo | (hi << 8)) / 32768.0;
  }
  return x;
}

// ---- pitch and level

int CheckNote(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: audio_analyze FILE RATE EXPECTED_HZ MIN_RMS MIN_SECONDS\n");
    return 2;
  }
  const double rate = std::atof(argv[2]);
  const double expected = std::atof(argv[3]);
  const double minRms = std::atof(argv[4]);
  const double minSeconds = std::atof(argv[5]);
  const std::vector<double> x = ReadSamples(argv[1]);
  std::printf("recorded %.2f s\n", static_cast<double>(x.size()) / rate);

  // Where it sounds: 10 ms windows whose RMS is above a quarter of the threshold.
  const size_t window = static_cast<size_t>(rate / 100);
  size_t first = x.size(), last = 0;
  for (size_t w = 0; w + window <= x.size(); w += window) {
    double sum = 0;
    for (size_t i = w; i < w + window; ++i) sum += x[i] * x[i];
    if (std::sqrt(sum / static_cast<double>(window)) > minRms / 4) {
      if (first == x.size()) first = w;
      last = w + window;
    }
  }
  if (first >= last) {
    std::printf("FAIL: no sound above %.4f RMS\n", minRms / 4);
    return 1;
  }
  const double sounding = static_cast<double>(last - first) / rate;
  std::printf("sound from %.3f s to %.3f s (%.3f s)\n", static_cast<double>(first) / rate,
              static_cast<double>(last) / rate, sounding);

  // The steady middle: skip the attack and the release.
  const size_t margin = (last - first) / 5;
  const size_t a = first + margin, b = last - margin;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += x[i] * x[i];
  const double rms = std::sqrt(sum / static_cast<double>(b - a));
  double firstCross = -1, lastCross = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
      if (firstCross < 0) firstCross = t;
      lastCross = t;
      ++crossings;
    }
  }
  const double hz = crossings > 1 ? (crossings - 1) * rate / (lastCross - firstCross) : 0;
  const double error = expected > 0 ? std::fabs(hz - expected) / expected : 1;
  std::printf("pitch %.2f Hz (expected %.2f, off by %.3f %%), RMS %.4f (%.1f dBFS)\n", hz, expected,
              error * 100, rms, 20 * std::log10(std::max(rms, 1e-9)));
  bool ok = true;
  if (error > 0.01) {
    std::printf("FAIL: pitch off by more than 1 %%\n");
    ok = false;
  }
  if (rms < minRms) {
    std::printf("FAIL: level below %.4f RMS\n", minRms);
    ok = false;
  }
  if (sounding < minSeconds) {
    std::printf("FAIL: sounded for less than %.2f s\n", minSeconds);
    ok = false;
  }
  if (ok) std::printf("OK\n");
  return ok ? 0 : 1;
}

// ---- recording with the time of each sample

int Record(int argc, char** argv) {
  if (argc != 6 && argc != 9) {
    std::fprintf(stderr, "usage: audio_analyze record SOURCE RATE SECONDS FILE [--key-at S COMMAND]\n");
    return 2;
  }
  const std::string source = argv[2];
  const auto rate = static_cast<uint32_t>(std::atoi(argv[3]));
  const double seconds = std::atof(argv[4]);
  const std::string path = argv[5];
  double keyAt = -1;
  std::string keyCommand;
  if (argc == 9) {
    if (std::strcmp(argv[6], "--key-at") != 0) {
      std::fprintf(stderr, "audio_analyze record: expected --key-at, not %s\n", argv[6]);
      return 2;
    }
    keyAt = std::atof(argv[7]);
    keyCommand = argv[8];
  }

  const pa_sample_spec format{PA_SAMPLE_S16LE, rate, 1};  // 16-bit mono at the sink's rate
  const uint32_t chunkFrames = std::max<uint32_t>(1, rate / 1000);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(-1);
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = chunkFrames * 2;  // a fragment of a millisecond: each read comes promptly
  int error = 0;
  pa_simple* s = pa_simple_new(nullptr, "audio_analyze", PA_STREAM_RECORD, source.c_str(),
                               "measurement", &format, nullptr, &attr, &error);
  if (!s) {
    std::fprintf(stderr, "audio_analyze record: %s: %s\n", source.c_str(), pa_strerror(error));
    return 1;
  }

  const auto total = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> samples(total);
  std::vector<std::pair<size_t, int64_t>> reads;  // samples read so far, and when
  std::atomic<int64_t> keyStart{0}, keyEnd{0};
  std::thread keyThread;
  size_t read = 0;
  bool failed = false;
  while (read < total) {
    const size_t n = std::min<size_t>(chunkFrames, total - read);
    if (pa_simple_read(s, samples.data() + read, n * 2, &error) < 0) {
      std::fprintf(stderr, "audio_analyze record: read: %s\n", pa_strerror(error));
      failed = true;
      break;
    }
    read += n;
    reads.emplace_back(read, MonotonicNs());
    if (keyAt >= 0 && !keyThread.joinable() && static_cast<double>(read) >= keyAt * rate) {
      keyThread = std::thread([&] {
        keyStart = MonotonicNs();
        const int status = std::system(keyCommand.c_str());
        keyEnd = MonotonicNs();
        if (status != 0) std::fprintf(stderr, "audio_analyze record: the key command failed\n");
      });
    }
  }
  if (keyThread.joinable()) keyThread.join();
  pa_simple_free(s);
  if (failed || reads.empty()) return 1;

  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(read * 2));
  std::FILE* clock = std::fopen((path + ".clock").c_str(), "w");
  if (!clock) return 1;
  std::fprintf(clock, "%lld %lld\n", static_cast<long long>(keyStart.load()),
               static_cast<long long>(keyEnd.load()));
  for (const auto& [count, ns] : reads) std::fprintf(clock, "%zu %lld\n", count, static_cast<long long>(ns));
  std::fclose(clock);
  std::printf("recorded %.2f s of %s\n", static_cast<double>(read) / rate, source.c_str());
  if (keyStart) std::printf("key command took %.1f ms\n", static_cast<double>(keyEnd - keyStart) / 1e6);
  return 0;
}

// The monotonic time of sample 0, from the reads around sample `near`. A read comes back at the
// earliest when the server has the samples, late by the server's wake-ups and the scheduler,
// never early: each read bounds the time from above, and the earliest of them (the second
// earliest, against a stray) is the clock. Only nearby reads count, as a null sink's clock
// wanders against the system's by up to a millisecond a second.
double SampleZeroNear(const std::vector<std::pair<double, double>>& reads, double near, double rate,
                      double* spread) {
  std::vector<double> bounds;
  for (const auto& [count, ns] : reads)
    if (std::fabs(count - near) <= 0.1 * rate) bounds.push_back(ns - count * 1e9 / rate);
  if (bounds.size() < 2) return 0;
  std::sort(bounds.begin(), bounds.end());
  *spread = bounds[bounds.size() * 9 / 10] - bounds[1];
  return bounds[1];
}

// ---- key to sound

int Latency(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: audio_analyze latency FILE RATE [KEY_NS]\n");
    return 2;
  }
  const std::string path = argv[2];
  const double rate = std::atof(argv[3]);
  std::ifstream clock(path + ".clock");
  double keyStart = 0, keyEnd = 0;
  if (!(clock >> keyStart >> keyEnd)) {
    std::fprintf(stderr, "audio_analyze latency: no %s.clock\n", path.c_str());
    return 2;
  }
  std::vector<std::pair<double, double>> reads;
  for (double count, ns; clock >> count >> ns;) reads.emplace_back(count, ns);
  if (argc == 5) keyStart = keyEnd = std::atof(argv[4]);
  if (keyStart <= 0 || reads.empty()) {
    std::fprintf(stderr, "audio_analyze latency: no key time\n");
    return 2;
  }
  const std::vector<double> x = ReadSamples(path.c_str());
  // Where the key lies: by the reads around the one that came back at the key's time.
  size_t nearest = 0;
  for (size_t i = 0; i < reads.size(); ++i)
    if (std::fabs(reads[i].second - keyStart) < std::fabs(reads[nearest].second - keyStart)) nearest = i;
  double spread = 0;
  double sampleZero = SampleZeroNear(reads, reads[nearest].first, rate, &spread);
  const double keySample = (keyStart - sampleZero) * rate / 1e9;
  if (sampleZero == 0 || keySample < 0 || keySample >= static_cast<double>(x.size())) {
    std::printf("FAIL: the key lies outside the recording\n");
    return 1;
  }
  const auto from = static_cast<size_t>(keySample);
  // Silence is silence on a null sink; anything well above what came before the key is sound.
  double before = 0;
  for (size_t i = from > static_cast<size_t>(rate / 4) ? from - static_cast<size_t>(rate / 4) : 0; i < from; ++i)
    before = std::max(before, std::fabs(x[i]));
  const double threshold = std::max(0.002, 3 * before);
  size_t onset = from;
  while (onset < x.size() && std::fabs(x[onset]) <= threshold) ++onset;
  if (onset == x.size()) {
    std::printf("FAIL: no sound after the key\n");
    return 1;
  }
  sampleZero = SampleZeroNear(reads, static_cast<double>(onset), rate, &spread);
  const double onsetNs = sampleZero + static_cast<double>(onset) * 1e9 / rate;
  std::printf("key-to-sound: %.1f ms after the key reached the terminal (%.1f ms after it was "
              "sent), measured at the monitor to within %.2f ms\n",
              (onsetNs - keyEnd) / 1e6, (onsetNs - keyStart) / 1e6, spread / 1e6);
  return 0;
}

// ---- gaps in a steady sine

int Gaps(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: audio_analyze gaps FILE RATE EXPECTED_HZ\n");
    return 2;
  }
  const double rate = std::atof(argv[3]);
  const double hz = std::atof(argv[4]);
  const std::vector<double> x = ReadSamples(argv[2]);
  // The note's steady part: from the first to the last sample above half its peak, less the
  // attack and release (a tenth of a second at either end).
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  size_t first = 0, last = x.size();
  while (first < x.size() && std::fabs(x[first]) < peak / 2) ++first;
  while (last > first && std::fabs(x[last - 1]) < peak / 2) --last;
  const auto margin = static_cast<size_t>(rate / 10);
  if (peak == 0 || last - first < 3 * margin) {
    std::printf("FAIL: no steady note in the recording\n");
    return 1;
  }
  first += margin;
  last -= margin;
  std::vector<double> crossings;
  for (size_t i = first + 1; i < last; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0)
      crossings.push_back(static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]));
  }
  if (crossings.size() < 100) {
    std::printf("FAIL: no steady note in the recording\n");
    return 1;
  }
  std::vector<double> periods;
  for (size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
  std::vector<double> sorted = periods;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double period = sorted[sorted.size() / 2];
  // Periods off within 20 ms of each other are one gap (a dropout upsets the crossings on
  // either side of it).
  int gaps = 0;
  double lastOff = -1;
  for (size_t i = 0; i < periods.size(); ++i) {
    if (std::fabs(periods[i] - period) <= 0.5) continue;
    if (lastOff < 0 || crossings[i] - lastOff > 0.02 * rate) {
      if (gaps < 20)
        std::printf("gap at %.3f s: a period of %.2f samples instead of %.2f\n", crossings[i] / rate,
                    periods[i], period);
      ++gaps;
    }
    lastOff = crossings[i + 1];
  }
  const double seconds = (crossings.back() - crossings.front()) / rate;
  std::printf("%d gaps in %.1f s of a steady %.2f Hz note (period %.3f samples, expected %.3f)\n", gaps,
              seconds, rate / period, period, rate / hz);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "record") == 0) return Record(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "latency") == 0) return Latency(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "gaps") == 0) return Gaps(argc, argv);
  return CheckNote(argc, argv);
}
