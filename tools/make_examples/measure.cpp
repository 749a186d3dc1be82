// Renders sounds and songs headless and prints what the chip made of them.
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "example_files.h"
#include "commands/song_render.h"
#include "opl2/timing.h"
#include "song/module_file.h"
#include "song_builder.h"
#include "sound_set.h"

namespace fennick::examples {

namespace {

// Puts a song through the real render path and turns the returned samples into level and spectrum
// figures. RenderSamples writes the song to a file in the work directory, lets RenderSong read it
// back, and gathers the output through CollectingSink. PrintMeasurements feeds it one-note songs
// for the sounds and whole pieces for the examples, then passes the samples to PeakDb, RmsDb and
// Partials. Times become sample indices through the chip's rate of about 49716 Hz, so every figure
// assumes one value per chip sample.
constexpr double kChipRate = 3579545.0 / 72.0;

class CollectingSink : public commands::RenderSink {
 public:
  explicit CollectingSink(std::vector<int16_t>& out) : out_(out) {}
  bool Begin(std::string&) override { return true; }
  bool RegisterWrite(uint64_t, uint8_t, uint8_t, std::string&) override { return true; }
  bool Samples(const int16_t* samples, size_t count, std::string&) override {
    out_.insert(out_.end(), samples, samples + count);
    return true;
  }

 private:
  // Samples are appended straight to the caller's vector, which must outlive the sink.
  std::vector<int16_t>& out_;
};

// One note held on channel 0, released at `releaseRow` (none when negative).
song::Song OneNote(const song::Instrument& instrument, uint8_t note, int releaseRow) {
  song::Song s;
  s.Instruments.fill(song::DefaultInstrument);
  s.Instruments[0] = instrument;
  s.Patterns.slots[0] = std::make_unique<song::Pattern>();
  s.Patterns.PatternCount = 1;
  s.Patterns[0].At(0, 0) = song::PatternCell{note, 1, 0, 0, 0};
  // Row 0 already holds the note, so a release row of 0 would overwrite it.
  if (releaseRow >= 0) s.Patterns[0].At(releaseRow, 0) = song::PatternCell{0, 0, 8, 0, 0};
  return s;
}

// In-place radix-2 transform without scaling. The length must be a power of two, because both the
// index reversal and the doubling butterflies halve it down to 1.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Here j counts with its bits reversed: for n = 8 it runs 4, 2, 6, 1 and so on. Swapping only
  // when i < j exchanges each pair once; a second swap would undo the first.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> u(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto x = a[i + k], y = a[i + k + len / 2] * u;
        a[i + k] = x + y;
        a[i + k + len / 2] = x - y;
        u *= w;
      }
    }
  }
}

// The strongest partials of a Hann-windowed stretch, as multiples of `base` Hz with their level
// relative to the strongest, and the share of the energy above 2 kHz.
std::string Partials(const std::vector<int16_t>& s, size_t from, double base) {
  constexpr size_t kN = 4096;
  // The window needs 4096 samples, about 82 ms, and gives bins about 12.1 Hz apart. C-2 at 130.1
  // Hz falls between bins 10 and 11, so a fundamental found in bin 11 prints as 1.03x.
  if (from + kN > s.size()) return "(too short)";
  std::vector<std::complex<double>> a(kN);
  for (size_t i = 0; i < kN; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (kN - 1));
    a[i] = w * s[from + i];
  }
  Fft(a);
  std::vector<double> power(kN / 2);
  double total = 0, high = 0, logSum = 0, bandSum = 0;
  size_t bandBins = 0;
  for (size_t k = 0; k < kN / 2; ++k) {
    power[k] = std::norm(a[k]);
    total += power[k];
    const double f = static_cast<double>(k) * kChipRate / kN;
    if (f > 2000) high += power[k];
    // Spectral flatness from 300 Hz to 12 kHz: near 1 for noise, near 0 for a few partials.
    if (f >= 300 && f <= 12000) {
      // The small offset keeps the logarithm finite for an empty bin, and is added to the plain
      // sum as well so that the two means stay comparable.
      logSum += std::log(power[k] + 1e-3);
      bandSum += power[k] + 1e-3;
      ++bandBins;
    }
  }
  // Peaks: local maxima, strongest first.
  std::vector<std::pair<double, size_t>> peaks;
  for (size_t k = 2; k + 2 < kN / 2; ++k) {
    // Strict on the left and loose on the right, so two equal neighbouring bins give one peak, not
    // two or none.
    if (power[k] > power[k - 1] && power[k] >= power[k + 1] && power[k] > power[k - 2] && power[k] >= power[k + 2]) {
      peaks.push_back({power[k], k});
    }
  }
  // Reverse iterators sort in descending order, which lets the loop below stop at the first peak
  // under -40 dB.
  std::sort(peaks.rbegin(), peaks.rend());
  if (peaks.empty() || total <= 0) return "(silent)";
  std::string out;
  const double top = peaks.front().first;
  for (size_t i = 0; i < std::min<size_t>(8, peaks.size()); ++i) {
    const double db = 10 * std::log10(peaks[i].first / top);
    if (db < -40) break;
    const double f = static_cast<double>(peaks[i].second) * kChipRate / kN;
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.2fx%+.0f", f / base, db);
    out += buf;
  }
  char buf[32];
  // Geometric mean over arithmetic mean: equal power in every bin gives 1, while a few strong bins
  // raise only the arithmetic mean much.
  const double flatness = std::exp(logSum / static_cast<double>(bandBins)) / (bandSum / static_cast<double>(bandBins));
  std::snprintf(buf, sizeof buf, "  >2k %.0f%% flat %.2f", 100 * high / total, flatness);
  return out + buf;
}

std::string Temp(const std::string& workDir, const char* name) {
  return (std::filesystem::path(workDir) / name).string();
}

}  // namespace

std::vector<int16_t> RenderSamples(const song::Song& song, const std::string& workDir, double seconds,
                                   const std::vector<int>& mute) {
  const std::string path = Temp(workDir, "measure.fnk");
  const auto bytes = song::WriteModule(song);
  {
    // The inner scope closes the stream, so all bytes are on disk before RenderSong opens the
    // path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  std::vector<int16_t> samples;
  CollectingSink sink(samples);
  commands::RenderOptions options;
  options.songPath = path;
  if (seconds > 0) options.seconds = seconds;
  options.mute = mute;
  const commands::RenderResult result = commands::RenderSong(options, sink);
  // Removed before the result is checked, so a render that reports failure leaves no file behind.
  // The name is fixed, so two renders must not share a work directory at once.
  std::filesystem::remove(path);
  if (!result.ok) throw std::runtime_error(result.error);
  return samples;
}

double PeakDb(const std::vector<int16_t>& s, size_t from, size_t count) {
  int peak = 0;
  // Comparing i - from with count avoids the overflow that from + count would have with the
  // default SIZE_MAX. Widening to int lets -32768 give 32768, which is 0 dBFS.
  for (size_t i = from; i < s.size() && i - from < count; ++i) peak = std::max(peak, std::abs(int{s[i]}));
  return peak == 0 ? -std::numeric_limits<double>::infinity() : 20 * std::log10(peak / 32768.0);
}

double RmsDb(const std::vector<int16_t>& s, size_t from, size_t count) {
  double sum = 0;
  size_t n = 0;
  // Near the end of the samples n stays below count, and the mean is taken over the n samples
  // actually read.
  for (size_t i = from; i < s.size() && n < count; ++i, ++n) sum += static_cast<double>(s[i]) * s[i];
  if (n == 0 || sum == 0) return -std::numeric_limits<double>::infinity();
  return 10 * std::log10(sum / static_cast<double>(n) / (32768.0 * 32768.0));
}

int PrintMeasurements(const std::string& workDir) {
  const double c2 = 343.0 * 8 * kChipRate / (1 << 20);  // C-2 on the chip, multiple 1
  const auto at = [](double seconds) { return static_cast<size_t>(seconds * kChipRate); };
  std::printf("%-15s %6s %6s %6s | C-2 level dBFS at 0 .05 .1 .2 .4 .6 .9 s | after release .05 .2 .5 s\n", "sound", "C-1",
              "C-2", "C-3");
  for (const Voice& v : SoundSet()) {
    const song::Instrument bytes = PackVoice(v);
    const auto lo = RenderSamples(OneNote(bytes, NoteNumber("C-1"), -1), workDir, 1.0);
    const auto mid = RenderSamples(OneNote(bytes, NoteNumber("C-2"), 7), workDir, 2.0);
    const auto hi = RenderSamples(OneNote(bytes, NoteNumber("C-3"), -1), workDir, 1.0);
    std::printf("%-15.*s %6.1f %6.1f %6.1f |", static_cast<int>(v.name.size()), v.name.data(), PeakDb(lo),
                PeakDb(mid, 0, at(1.0)), PeakDb(hi));
    // Times from the key-on, the first sample that is not zero.
    size_t onset = 0;
    while (onset < mid.size() && mid[onset] == 0) ++onset;
    // The release falls 0.98 s after the key-on, so the last window ends near 1.49 s, inside the 2
    // s render.
    const double releasedAt = 7 * 7 / 50.0;  // row 7 at speed 7, 50 rows a second
    for (double t : {0.0, 0.05, 0.1, 0.2, 0.4, 0.6, 0.9}) std::printf(" %6.1f", RmsDb(mid, onset + at(t), at(0.01)));
    std::printf(" |");
    for (double t : {0.05, 0.2, 0.5}) std::printf(" %6.1f", RmsDb(mid, onset + at(releasedAt + t), at(0.01)));
    std::printf("\n    partials at 5 ms:%s\n    at 0.4 s:%s\n", Partials(mid, onset + at(0.005), c2).c_str(),
                Partials(mid, onset + at(0.4), c2).c_str());
  }
  for (const ExampleSong& piece : ExampleSongs()) {
    const auto samples = RenderSamples(piece.song, workDir, 0);
    std::printf("%s: %.1f s, peak %.1f dBFS, loudness %.1f dB RMS\n", piece.file.c_str(),
                static_cast<double>(samples.size()) / kChipRate, PeakDb(samples), RmsDb(samples, 0, samples.size()));
    std::printf("    each channel alone, peak / RMS dBFS:");
    for (int channel = 0; channel < song::kChannels; ++channel) {
      std::vector<int> others;
      for (int c = 0; c < song::kChannels; ++c) {
        if (c != channel) others.push_back(c);
      }
      // Muting takes 0-based channels, while the printed number counts from 1.
      const auto solo = RenderSamples(piece.song, workDir, 0, others);
      std::printf("  %d: %.0f/%.0f", channel + 1, PeakDb(solo), RmsDb(solo, 0, solo.size()));
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace fennick::examples
