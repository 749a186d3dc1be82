// The measuring end of the JACK sound-path tests and benchmarks: a JACK client that records a
// port of another client (connected as soon as it appears) with the server's time of every
// frame, counts the server's xruns, and runs commands at given times (keys sent through tmux).
//
//   jack_record PORT SECONDS FILE [--key-at S COMMAND]... [--run-at S COMMAND]...
//       Records PORT (e.g. "Fennick:outport 0") for SECONDS into FILE (raw signed 16-bit
//       little-endian mono, as audio_analyze reads it). Each --key-at COMMAND runs (through the
//       shell) S seconds into the recording and is a key: the time from the moment the command
//       returned (a key sent with tmux send-keys has reached the pane by then) to the first
//       sound after it is printed, then the median and range over all keys. --run-at commands
//       run the same way and are no keys (releasing a note, say). Exit 1 when the port never
//       appeared or a key was followed by no sound.
//
// A frame's time is the server's own: jack_frames_to_time of its frame number, the time the
// cycle that carries it began plus its place in the period, on the monotonic clock. That is
// where the sound leaves the graph for the driver; a sound card adds its playback latency
// (the server's playback ports say how much, printed too).
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// One process cycle: where its frames lie in the recording and on the server's clock.
struct Cycle {
  size_t firstSample = 0;   // index in the recording of the cycle's first frame
  jack_time_t beginUs = 0;  // the server's time of that frame
  jack_time_t endUs = 0;    // and of the first frame of the next cycle
  int64_t calledUs = 0;     // the monotonic time the callback came
};

// What the process callback fills: allocated before the client is activated, never resized.
struct Recording {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  std::vector<float> samples;
  std::vector<Cycle> cycles;
  std::atomic<size_t> recorded{0};
  std::atomic<size_t> cycleCount{0};
  std::atomic<uint64_t> xruns{0};
  std::atomic<bool> shutDown{false};
};

int Process(jack_nframes_t frames, void* arg) {
  auto* r = static_cast<Recording*>(arg);
  const size_t at = r->recorded.load(std::memory_order_relaxed);
  const size_t c = r->cycleCount.load(std::memory_order_relaxed);
  const size_t n = std::min<size_t>(frames, r->samples.size() - at);
  if (n == 0 || c >= r->cycles.size()) return 0;
  const auto* in = static_cast<const float*>(jack_port_get_buffer(r->port, frames));
  std::copy(in, in + n, r->samples.begin() + static_cast<long>(at));
  jack_nframes_t currentFrames = 0;
  jack_time_t currentUs = 0, nextUs = 0;
  float periodUs = 0;
  jack_get_cycle_times(r->client, &currentFrames, &currentUs, &nextUs, &periodUs);
  r->cycles[c] = Cycle{at, currentUs, nextUs, MonotonicUs()};
  r->cycleCount.store(c + 1, std::memory_order_release);
  r->recorded.store(at + n, std::memory_order_release);
  return 0;
}

int Xrun(void* arg) {
  static_cast<Recording*>(arg)->xruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void Shutdown(void* arg) { static_cast<Recording*>(arg)->shutDown.store(true); }

struct Timed {
  double at;
  std::string command;
  bool key;
  int64_t startUs = 0, endUs = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

int Usage() {
  std::fprintf(stderr, "usage: jack_record PORT SECONDS FILE [--key-at S COMMAND]... [--run-at S COMMAND]...\n");
  return 2;
}

// The monotonic time (microseconds) of recorded sample `sample`: its cycle's time on the
// server's clock, plus its place in the cycle.
double SampleUs(const std::vector<Cycle>& cycles, size_t sample, size_t period, int64_t offsetUs) {
  auto it = std::upper_bound(cycles.begin(), cycles.end(), sample,
                             [](size_t s, const Cycle& c) { return s < c.firstSample; });
  if (it != cycles.begin()) --it;
  const double within = static_cast<double>(sample - it->firstSample) / static_cast<double>(period);
  return static_cast<double>(it->beginUs) + within * static_cast<double>(it->endUs - it->beginUs) +
         static_cast<double>(offsetUs);
}

// The first sample at or after `from` (and before `to`) that is well above what the quarter of a
// second before `from` held: the onset of a note keyed on at `from`.
size_t Onset(const std::vector<float>& x, size_t from, size_t to, size_t quarter) {
  float before = 0;
  for (size_t i = from > quarter ? from - quarter : 0; i < from; ++i) before = std::max(before, std::fabs(x[i]));
  const float threshold = std::max(0.002f, 3 * before);
  for (size_t i = from; i < to; ++i)
    if (std::fabs(x[i]) > threshold) return i;
  return to;
}

struct Options {
  std::string source;
  double seconds = 0;
  std::string path;
  std::vector<Timed> timed;
};

bool Parse(int argc, char** argv, Options& o) {
  if (argc < 4) return false;
  o.source = argv[1];
  o.seconds = std::atof(argv[2]);
  o.path = argv[3];
  for (int i = 4; i < argc; i += 3) {
    const bool key = std::strcmp(argv[i], "--key-at") == 0;
    if ((!key && std::strcmp(argv[i], "--run-at") != 0) || i + 2 >= argc) return false;
    o.timed.push_back({std::atof(argv[i + 1]), argv[i + 2], key});
  }
  std::stable_sort(o.timed.begin(), o.timed.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
  return true;
}

// The client, its input port and its callbacks, with room for `seconds`; active when it returns
// true.
bool OpenClient(Recording& rec, double seconds) {
  jack_status_t status{};
  // A server that has just started may refuse a client for a moment (while another registers).
  for (int attempt = 0; attempt < 30 && !rec.client; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A name of its own: JACK 2 keeps a client's socket in /dev/shm under its name, whatever
    // the server, and the benchmark runs a second server with a recorder beside the first.
    const std::string name = "fennick_record-" + std::to_string(getpid());
    rec.client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  }
  if (!rec.client) {
    std::fprintf(stderr, "jack_record: no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
    return false;
  }
  const jack_nframes_t rate = jack_get_sample_rate(rec.client);
  const jack_nframes_t period = std::max<jack_nframes_t>(1, jack_get_buffer_size(rec.client));
  rec.samples.assign(static_cast<size_t>(seconds * rate), 0.0f);
  rec.cycles.assign(rec.samples.size() / period + 2, Cycle{});
  rec.port = jack_port_register(rec.client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  if (!rec.port) {
    std::fprintf(stderr, "jack_record: cannot register a port\n");
    return false;
  }
  jack_set_process_callback(rec.client, Process, &rec);
  jack_set_xrun_callback(rec.client, Xrun, &rec);
  jack_on_shutdown(rec.client, Shutdown, &rec);
  if (jack_activate(rec.client) != 0) {
    std::fprintf(stderr, "jack_record: cannot activate the client\n");
    return false;
  }
  return true;
}

// The server's clock against the monotonic one (the same clock on Linux; measured anyway).
int64_t ServerClockOffsetUs() {
  int64_t offsetUs = INT64_MAX;
  for (int i = 0; i < 20; ++i) {
    const int64_t before = MonotonicUs();
    const auto server = static_cast<int64_t>(jack_get_time());
    const int64_t after = MonotonicUs();
    offsetUs = std::min(offsetUs, (before + after) / 2 - server);
  }
  return offsetUs;
}

// Records until the recording is full (or the server went away), connecting the source as soon
// as it appears and running the timed commands. Whether the source was connected.
bool Run(Recording& rec, Options& o, int64_t startUs) {
  const std::string target = std::string(jack_get_client_name(rec.client)) + ":in";
  bool connected = false;
  size_t next = 0;
  for (;;) {
    const double elapsed = static_cast<double>(MonotonicUs() - startUs) / 1e6;
    if (rec.recorded.load() >= rec.samples.size() || rec.shutDown.load()) break;
    if (elapsed > o.seconds + 5) break;  // the server stopped calling back
    if (!connected && jack_port_by_name(rec.client, o.source.c_str())) {
      connected = jack_connect(rec.client, o.source.c_str(), target.c_str()) == 0;
      if (connected) std::printf("recording %s from %.2f s\n", o.source.c_str(), elapsed);
    }
    if (next < o.timed.size() && elapsed >= o.timed[next].at) {
      Timed& t = o.timed[next++];
      t.startUs = MonotonicUs();
      if (std::system(t.command.c_str()) != 0) std::fprintf(stderr, "jack_record: %s failed\n", t.command.c_str());
      t.endUs = MonotonicUs();
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return connected;
}

void WritePcm(const std::string& path, const std::vector<float>& samples, size_t n) {
  std::vector<int16_t> pcm(n);
  for (size_t i = 0; i < n; ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
}

struct Timeline {
  std::vector<Cycle> cycles;
  size_t period;
  int64_t offsetUs;
  double Us(size_t sample) const { return SampleUs(cycles, sample, period, offsetUs); }
};

// Each key: from the moment its command returned to the first sound after it, looked for up
// to the next key. Prints each and their median and range; false when a key had no sound.
bool ReportKeys(const std::vector<Timed>& timed, const std::vector<float>& x, size_t recorded,
                const Timeline& time, int64_t startUs, unsigned rate) {
  std::vector<double> latencies;
  bool ok = true;
  const auto quarter = static_cast<size_t>(rate / 4);
  for (size_t k = 0; k < timed.size(); ++k) {
    const Timed& t = timed[k];
    if (!t.key) continue;
    size_t end = recorded;
    for (size_t j = k + 1; j < timed.size(); ++j) {
      if (!timed[j].key) continue;
      end = std::min(end, static_cast<size_t>(std::max<int64_t>(0, timed[j].endUs - startUs) * 1e-6 * rate));
      break;
    }
    // The key's sample: the first whose time is not before the command returned.
    const auto keyUs = static_cast<double>(t.endUs);
    size_t from = 0;
    while (from < recorded && time.Us(from) < keyUs) from += 16;
    while (from > 0 && time.Us(from - 1) >= keyUs) --from;
    const size_t onset = from < recorded ? Onset(x, from, std::min(end + quarter, recorded), quarter) : recorded;
    if (onset >= recorded || onset >= end + quarter) {
      std::printf("key %zu at %.2f s: FAIL: no sound after it (the key at %.3f s, sample %zu; the "
                  "recording ends at %.3f s, sample %zu)\n",
                  latencies.size() + 1, t.at, (keyUs - static_cast<double>(startUs)) / 1e6, from,
                  (time.Us(recorded - 1) - static_cast<double>(startUs)) / 1e6, recorded);
      ok = false;
      continue;
    }
    const double onsetUs = time.Us(onset);
    latencies.push_back((onsetUs - keyUs) / 1000);
    std::printf("key %zu at %.2f s: key-to-sound %.2f ms after the key reached the terminal (%.2f ms "
                "after it was sent)\n",
                latencies.size(), t.at, latencies.back(), (onsetUs - static_cast<double>(t.startUs)) / 1000);
  }
  if (!latencies.empty()) {
    std::printf("key-to-sound over %zu keys: median %.2f ms, %.2f to %.2f ms (%zu-frame periods at %u Hz)\n",
                latencies.size(), Median(latencies), *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()), time.period, rate);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return Usage();
  Recording rec;
  if (!OpenClient(rec, o.seconds)) return 1;
  const jack_nframes_t rate = jack_get_sample_rate(rec.client);
  const jack_nframes_t period = std::max<jack_nframes_t>(1, jack_get_buffer_size(rec.client));
  const int64_t offsetUs = ServerClockOffsetUs();
  const int64_t startUs = MonotonicUs();
  const bool connected = Run(rec, o, startUs);
  const bool shutDown = rec.shutDown.load();
  jack_latency_range_t playback{0, 0};
  if (!shutDown) {
    if (jack_port_t* out = jack_port_by_name(rec.client, "system:playback_1"))
      jack_port_get_latency_range(out, JackPlaybackLatency, &playback);
  }
  jack_client_close(rec.client);

  const size_t recorded = rec.recorded.load();
  WritePcm(o.path, rec.samples, recorded);
  std::printf("recorded %.2f s at %u Hz, %u-frame periods (%.2f ms); the server's playback latency "
              "%u frames (%.2f ms); %llu xruns%s\n",
              static_cast<double>(recorded) / rate, rate, period, period * 1000.0 / rate, playback.max,
              playback.max * 1000.0 / rate, static_cast<unsigned long long>(rec.xruns.load()),
              shutDown ? "; the server went away" : "");
  if (!connected) {
    std::printf("FAIL: %s never appeared\n", o.source.c_str());
    return 1;
  }
  const Timeline time{std::vector<Cycle>(rec.cycles.begin(),
                                         rec.cycles.begin() + static_cast<long>(std::min(rec.cycleCount.load(), rec.cycles.size()))),
                      period, offsetUs};
  if (time.cycles.empty() || recorded == 0) return 1;
  // How far the callbacks came after their cycles' times (the server's clock against the
  // scheduler's): a check on the frame clock.
  int64_t lateUs = 0;
  for (const Cycle& c : time.cycles) lateUs = std::max(lateUs, c.calledUs - (static_cast<int64_t>(c.beginUs) + offsetUs));
  std::printf("callbacks came at most %.2f ms after their cycles' times\n", static_cast<double>(lateUs) / 1000);
  return ReportKeys(o.timed, rec.samples, recorded, time, startUs, rate) ? 0 : 1;
}
