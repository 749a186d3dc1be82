// Checks a recording of the sound path: raw signed 16-bit little-endian mono samples at RATE.
// Finds where the note sounds, then measures its pitch (interpolated zero crossings over the
// steady middle part) and its level (RMS relative to full scale).
//   audio_analyze FILE RATE EXPECTED_HZ MIN_RMS MIN_SECONDS
// Exit 0 when the pitch is within 1 % and the level above MIN_RMS for at least MIN_SECONDS.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: audio_analyze FILE RATE EXPECTED_HZ MIN_RMS MIN_SECONDS\n");
    return 2;
  }
  const double rate = std::atof(argv[2]);
  const double expected = std::atof(argv[3]);
  const double minRms = std::atof(argv[4]);
  const double minSeconds = std::atof(argv[5]);
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> x(bytes.size() / 2);
  for (size_t i = 0; i < x.size(); ++i) {
    const auto lo = static_cast<uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[2 * i + 1]);
    x[i] = static_cast<int16_t>(lo | (hi << 8)) / 32768.0;
  }
  std::printf("recorded %.2f s\n", x.size() / rate);

  // Where it sounds: 10 ms windows whose RMS is above a quarter of the threshold.
  const size_t window = static_cast<size_t>(rate / 100);
  size_t first = x.size(), last = 0;
  for (size_t w = 0; w + window <= x.size(); w += window) {
    double sum = 0;
    for (size_t i = w; i < w + window; ++i) sum += x[i] * x[i];
    if (std::sqrt(sum / window) > minRms / 4) {
      if (first == x.size()) first = w;
      last = w + window;
    }
  }
  if (first >= last) {
    std::printf("FAIL: no sound above %.4f RMS\n", minRms / 4);
    return 1;
  }
  const double sounding = (last - first) / rate;
  std::printf("sound from %.3f s to %.3f s (%.3f s)\n", first / rate, last / rate, sounding);

  // The steady middle: skip the attack and the release.
  const size_t margin = (last - first) / 5;
  const size_t a = first + margin, b = last - margin;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += x[i] * x[i];
  const double rms = std::sqrt(sum / (b - a));
  double firstCross = -1, lastCross = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = (i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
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
