// The audio output: the ring of stamped writes, the chip renderer with its owner (the device's
// callback, or the steady thread while no device plays), the audio clock, and the device thread
// that opens and reopens the device.
#include "host/audio/audio_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "host/audio/audio_clock.h"
#include "host/audio/audio_device.h"
#include "host/chip_renderer/chip_renderer.h"
#include "host/audio/resampler.h"
#include "host/audio/short_filter.h"
#include "host/audio/spsc_ring.h"
#include "host/audio/underrun_detector.h"
#include "opl2/timing.h"
#include "text/printable.h"

namespace fennick::host {
namespace {

constexpr size_t kRingCapacity = 16384;
constexpr int64_t kMs = 1000000;
// A playing stream that has not called back for this long is gone.
constexpr int64_t kStallNs = 500 * kMs;
// A new stream may take this long to get going (a server fills its buffer, wakes its sink).
constexpr int64_t kStartGraceNs = 2500 * kMs;
constexpr uint64_t kStartCallbacks = 8;
// The lead covers the buffer being rendered and the resampler's look-ahead (the chip runs
// 0.5 to 5 ms ahead of the end of the buffer just rendered, by soxr's blocks), with a
// millisecond to spare, so that every write reaches the renderer before the chip passes its
// stamp. A write that still comes too late (a server filling its buffer with callbacks in quick
// succession at the start) goes in at once, its burst kept together by the renderer. The
// resampler itself adds no delay: output frame f is chip time f * ratio.
constexpr int64_t kLeadSlackNs = 6 * kMs;
// A device that plays each buffer in the cycle it asked for it, once a period on its own clock
// (JACK), is converted with the short filter, which looks a fraction of a millisecond ahead:
// its lead is the buffer, that look-ahead and this much to spare (a program thread held up
// between reading the clock and queueing its write, the chip's sample steps).
constexpr int64_t kSteadySpareNs = 1 * kMs;
// Underruns closer together than this make one burst, logged when it is over; a burst that
// goes on is logged this often.
constexpr int64_t kBurstQuietNs = 1000 * kMs;
constexpr int64_t kBurstLongestNs = 10000 * kMs;
constexpr size_t kMostNotices = 16;
// Why there is no output device at all, as --list-audio and a refused --audio DEVICE say it.
constexpr const char* kNoDeviceAtAll = "no sound server answered and no sound card could be opened";
constexpr size_t kSteadyPiece = 512;
constexpr size_t kSteadyMostPerTurn = 8192;

enum Owner : int { kNobody, kSteady, kDevice };
enum LostBecause : int { kClosed, kFailed, kStalled, kRacing };

const char* LostText(int why) {
  switch (why) {
    case kFailed: return "the device failed";
    case kStalled: return "the device stopped calling back";
    case kRacing: return "the device takes buffers faster than it plays them";
    default: return "closed";
  }
}

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

platform::PcClock LeadFor(int64_t bufferNs) {
  return static_cast<platform::PcClock>(
      AudioClock::ClocksIn(bufferNs + kLeadSlackNs));
}

// The audio log: lines with the time of day, appended to the file the options name.
class AudioLog {
 public:
  explicit AudioLog(std::string path) : path_(std::move(path)) {}
  ~AudioLog() {
    if (file_) std::fclose(file_);
  }
  AudioLog(const AudioLog&) = delete;
  AudioLog& operator=(const AudioLog&) = delete;

  void Line(const std::string& text) { Lines({text}); }

  void Lines(const std::vector<std::string>& texts) {
    if (path_.empty() || texts.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) file_ = std::fopen(path_.c_str(), "a");
    if (!file_) return;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    for (std::string line : texts) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      // Device names are the system's data, and a log is read on a terminal.
      std::fprintf(file_, "%s fennick audio: %s\n", stamp, text::Printable(line).c_str());
    }
    std::fflush(file_);
  }

 private:
  std::string path_;
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

// Messages only (for listing devices).
class LogEvents : public StreamEvents {
 public:
  explicit LogEvents(AudioLog& log) : log_(log) {}
  bool Render(float*, unsigned, bool) override { return false; }
  void Failed(const std::string& why) override { log_.Line("failed: " + why); }
  void Log(const std::string& line) override { log_.Line(line); }

 private:
  AudioLog& log_;
};

// Runs `f` with the standard error sent to /dev/null: the JACK client library reports a
// missing server there by itself.
template <typename F>
auto Quietly(F&& f) {
  std::fflush(stderr);
  const int saved = dup(2);
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && devnull >= 0) dup2(devnull, 2);
  auto result = f();
  if (saved >= 0 && devnull >= 0) dup2(saved, 2);
  if (devnull >= 0) close(devnull);
  if (saved >= 0) close(saved);
  return result;
}

std::string Milliseconds(int64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ns) / 1e6);
  return text;
}

// `name` in at most `width` characters, its middle given up first.
std::string ShortenMiddle(const std::string& name, size_t width) {
  if (name.size() <= width) return name;
  if (width < 5) return name.substr(0, width);
  const size_t keep = width - 3;
  return name.substr(0, keep - keep / 2) + "..." + name.substr(name.size() - keep / 2);
}

}  // namespace

struct AudioOutput::Impl {
  struct StreamContext;

  Impl(const AudioOptions& o, AudioEnvironment env)
      : options(o),
        backend(env.backend ? std::move(env.backend) : MakeRtAudioBackend()),
        nowFn(std::move(env.nowNs)),
        retryMs(env.retryMs),
        log(o.logPath),
        steadyLead(LeadFor(static_cast<int64_t>(std::max(1, o.bufferMs)) * kMs)) {}

  int64_t NowNs() const { return nowFn ? nowFn() : SteadyNs(); }

  // ---- the renderer, owned by whoever holds renderBusy
  void AcquireRenderer() {
    // The holder renders a few milliseconds at most. Sleeping, not only yielding, lets it run
    // even when the waiter is a real-time thread on the same processor.
    for (int spins = 0; renderBusy.exchange(true, std::memory_order_acquire); ++spins) {
      if (spins < 64) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  }
  bool TryAcquireRenderer() { return !renderBusy.exchange(true, std::memory_order_acquire); }
  void ReleaseRenderer() { renderBusy.store(false, std::memory_order_release); }

  // Renders `n` chip samples, taking the writes that have arrived.
  void RenderChip(int16_t* out, size_t n) {
    renderer.Render(out, n, [this](StampedWrite& w) { return ring.TryPop(w); });
  }

  // The stream of generation `gen` is gone (or never got going): the steady clock takes over
  // from the reading it had, and the device thread closes the stream. `holding`: the caller
  // holds the renderer already.
  void LoseStream(uint64_t gen, int64_t ns, LostBecause why, bool holding = false) {
    if (!holding) AcquireRenderer();
    if (activeGen.load(std::memory_order_relaxed) == gen) {
      activeGen.store(0, std::memory_order_release);
      if (owner.load(std::memory_order_relaxed) == kDevice) {
        owner.store(kSteady, std::memory_order_release);
        clock.SwitchToSteady(ns);
        losses.fetch_add(1, std::memory_order_relaxed);
      }
      lostBecause.store(why, std::memory_order_relaxed);
      lostGen.store(gen, std::memory_order_release);
      lead.store(steadyLead, std::memory_order_relaxed);
    }
    if (!holding) ReleaseRenderer();
  }

  // ---- the steady thread: renders in real time while no device plays, and watches the device
  void SteadyLoop() {
    std::vector<int16_t> scratch(kSteadyPiece);
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      lock.unlock();
      const int64_t ns = NowNs();
      if (owner.load(std::memory_order_acquire) == kSteady) RenderSteady(ns, scratch.data());
      Watch(ns);
      lock.lock();
      const auto period = owner.load(std::memory_order_relaxed) == kSteady ? std::chrono::milliseconds(5)
                                                                           : std::chrono::milliseconds(20);
      cv.wait_for(lock, period, [this] { return stopping; });
    }
  }

  void RenderSteady(int64_t ns, int16_t* scratch) {
    if (!TryAcquireRenderer()) return;
    if (owner.load(std::memory_order_relaxed) == kSteady) {
      const platform::PcClock now = clock.Now(ns);
      const uint64_t target = now > steadyLead ? (now - steadyLead) / platform::kPcClocksPerChipSample : 0;
      uint64_t left = target > renderer.Position() ? target - renderer.Position() : 0;
      left = std::min<uint64_t>(left, kSteadyMostPerTurn);
      // A device waiting to take over goes first.
      while (left > 0 && !deviceWaiting.load(std::memory_order_relaxed)) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kSteadyPiece));
        RenderChip(scratch, n);
        left -= n;
      }
    }
    ReleaseRenderer();
  }

  void Watch(int64_t ns) {
    ReportUnderruns(ns, false);
    const uint64_t gen = activeGen.load(std::memory_order_acquire);
    if (gen == 0 || owner.load(std::memory_order_acquire) != kDevice) return;
    const int64_t limit = callbacks.load(std::memory_order_relaxed) < kStartCallbacks ? kStartGraceNs : kStallNs;
    if (ns - lastCallbackNs.load(std::memory_order_acquire) > limit) {
      LoseStream(gen, ns, kStalled);
    }
  }

  // ---- underruns, logged a burst at a time (the steady thread, then Stop)
  void ReportUnderruns(int64_t ns, bool final) {
    const uint64_t count = underruns.load(std::memory_order_relaxed);
    const int64_t gap = gapNs.load(std::memory_order_relaxed);
    if (count > burst.reported) {
      if (!burst.open) {
        burst.open = true;
        burst.startNs = ns;
        burst.firstCount = burst.reported;
        burst.firstGapNs = burst.reportedGapNs;
      }
      burst.lastNs = ns;
      burst.reported = count;
    }
    burst.reportedGapNs = gap;
    if (!burst.open) return;
    if (!final && ns - burst.lastNs < kBurstQuietNs && ns - burst.startNs < kBurstLongestNs) return;
    const uint64_t n = count - burst.firstCount;
    const int64_t lost = gap - burst.firstGapNs;
    std::string line = n == 1 ? "underrun" : std::to_string(n) + " underruns";
    if (n > 1) line += " in " + Milliseconds(burst.lastNs - burst.startNs) + " ms";
    line += lost > 0 ? ", about " + Milliseconds(lost) + " ms of sound lost" : "";
    line += " (" + std::to_string(count) + " since the start)";
    log.Line(line);
    burst.open = false;
    burst.firstCount = count;
    burst.firstGapNs = gap;
  }

  std::string RetryText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", retryMs / 1000.0);
    return text;
  }

  void Notice(std::string text) {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (notices.size() == kMostNotices) notices.pop_front();
    notices.push_back(std::move(text));
  }

  // ---- the device thread
  void DeviceLoop();
  bool TryOpen();
  void CloseCurrent();

  AudioOptions options;
  std::shared_ptr<AudioBackend> backend;
  std::function<int64_t()> nowFn;
  int retryMs;
  AudioLog log;
  const platform::PcClock steadyLead;

  SpscRing<StampedWrite, kRingCapacity> ring;
  ChipRenderer renderer;
  AudioClock clock;
  std::atomic<bool> renderBusy{false};
  std::atomic<bool> deviceWaiting{false};  // a callback found the steady thread rendering
  std::atomic<int> owner{kNobody};
  std::atomic<uint64_t> activeGen{0};   // the stream allowed to render (0: none)
  std::atomic<uint64_t> lostGen{0};     // the last stream given up
  std::atomic<int> lostBecause{kClosed};
  std::atomic<platform::PcClock> lead{0};   // of the clock's present source
  std::atomic<int64_t> lastCallbackNs{0};
  std::atomic<uint64_t> callbacks{0};   // of the active stream
  std::atomic<uint64_t> underruns{0}, losses{0}, opens{0}, dropped{0};
  std::atomic<int64_t> gapNs{0};         // sound lost in underruns, as far as measured
  std::atomic<bool> started{false};
  uint64_t generations = 0;             // device thread only

  std::mutex mutex;                      // stopping, firstAttemptDone; the threads' sleeps
  std::condition_variable cv;
  bool stopping = false;
  bool firstAttemptDone = false;
  std::thread steadyThread, deviceThread;

  struct Current;
  std::unique_ptr<Current> current;      // device thread only
  std::string lastFailure;               // device thread only: the last failure logged
  bool everPlayed = false;               // device thread only
  bool firstAttemptSeen = false;         // device thread only

  struct Burst {
    bool open = false;
    int64_t startNs = 0, lastNs = 0;
    uint64_t firstCount = 0, reported = 0;
    int64_t firstGapNs = 0, reportedGapNs = 0;
  } burst;                               // the steady thread, then Stop

  // What the program shows: the stream playing, or why there is none.
  struct Playing {
    std::string system, device;
    unsigned rate = 0, frames = 0;
  };
  mutable std::mutex stateMutex;
  std::string description;               // for the log: "pulse Null Output @ 48000 Hz, 192 frames"
  std::optional<Playing> playing;
  std::string silentBecause = "no output device found";
  std::deque<std::string> notices;
};

// One open stream's side of the rendering: the resampler from the chip's rate to the stream's,
// and where in the chip's timeline its frames lie.
struct AudioOutput::Impl::StreamContext : StreamEvents {
  StreamContext(Impl& i, uint64_t g) : impl(i), gen(g) {}

  void Prepare(unsigned deviceRate, unsigned bufferFrames, bool steadyPeriods) {
    rate = deviceRate;
    ratio = opl2::kSampleRate / rate;
    mono.assign(std::max<size_t>(bufferFrames, 256), 0.0f);
    const int64_t bufferNs = static_cast<int64_t>(bufferFrames) * 1000000000 / std::max(1u, rate);
    if (steadyPeriods) {
      shortFilter = std::make_unique<ShortFilter>(opl2::kSampleRate, rate);
      const auto lookAheadNs = static_cast<int64_t>(ShortFilter::LookAhead() * 1e9 / opl2::kSampleRate);
      lead = static_cast<platform::PcClock>(AudioClock::ClocksIn(bufferNs + lookAheadNs + kSteadySpareNs));
    } else {
      resampler = std::make_unique<Resampler>(opl2::kSampleRate, rate, &StreamContext::Fill, this);
      lead = LeadFor(bufferNs);
    }
    detector.emplace(rate, bufferFrames);
  }

  bool ConverterOk() const { return shortFilter || (resampler && resampler->Ok()); }
  std::string ConverterError() const { return resampler ? resampler->Error() : "none"; }
  void Convert(float* out, size_t n) {
    if (shortFilter) {
      shortFilter->Output(out, n, &StreamContext::Fill, this);
    } else {
      resampler->Output(out, n);
    }
  }

  static void Fill(void* self, int16_t* out, size_t n) { static_cast<StreamContext*>(self)->impl.RenderChip(out, n); }

  bool Render(float* stereo, unsigned frames, bool underrun) override {
    const int64_t ns = impl.NowNs();
    if (detector) {
      const UnderrunDetector::Result r = detector->Callback(ns, deviceFrames, underrun);
      if (r.underrun) impl.underruns.fetch_add(1, std::memory_order_relaxed);
      if (r.gapNs > 0) impl.gapNs.fetch_add(r.gapNs, std::memory_order_relaxed);
    }
    deviceFrames += frames;
    if (failed.load(std::memory_order_acquire)) {
      impl.LoseStream(gen, ns, kFailed);
      std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
      return false;
    }
    if (impl.activeGen.load(std::memory_order_acquire) != gen) {
      std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
      return true;
    }
    if (!impl.TryAcquireRenderer()) {
      impl.deviceWaiting.store(true, std::memory_order_relaxed);
      std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
      return true;
    }
    impl.deviceWaiting.store(false, std::memory_order_relaxed);
    if (impl.activeGen.load(std::memory_order_relaxed) != gen || !ConverterOk()) {
      impl.ReleaseRenderer();
      std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
      return true;
    }
    if (!owning) {
      // This stream takes the chip over where the steady thread left it.
      owning = true;
      origin = static_cast<double>(impl.renderer.Position());
      firstNs = ns;
      impl.owner.store(kDevice, std::memory_order_release);
      impl.lead.store(lead, std::memory_order_relaxed);
    }
    const auto consumed = ClockAt(framesOut);
    for (unsigned done = 0; done < frames;) {
      const unsigned n = std::min<unsigned>(frames - done, static_cast<unsigned>(mono.size()));
      Convert(mono.data(), n);
      for (unsigned i = 0; i < n; ++i) {
        stereo[2 * (done + i)] = mono[i];
        stereo[2 * (done + i) + 1] = mono[i];
      }
      done += n;
    }
    framesOut += frames;
    impl.clock.DeviceProgress(ns, consumed, ClockAt(framesOut), lead);
    impl.lastCallbackNs.store(ns, std::memory_order_release);
    const uint64_t count = impl.callbacks.fetch_add(1, std::memory_order_relaxed) + 1;
    // A stream that takes buffers much faster than real time is not playing them (a server
    // gone, writes failing at once): its clock must not carry the program along.
    bool racing = false;
    if (count > kStartCallbacks) {
      const double aheadNs = static_cast<double>(framesOut) * 1e9 / rate - static_cast<double>(ns - firstNs);
      racing = aheadNs > 250.0 * kMs;
    }
    if (racing) impl.LoseStream(gen, ns, kRacing, true);
    impl.ReleaseRenderer();
    return !racing;
  }

  platform::PcClock ClockAt(uint64_t frames) const {
    return static_cast<platform::PcClock>((origin + static_cast<double>(frames) * ratio) * platform::kPcClocksPerChipSample);
  }

  void Failed(const std::string& why) override {
    failed.store(true, std::memory_order_release);
    Log("stream failed: " + why);
  }
  void Log(const std::string& line) override {
    {
      std::lock_guard<std::mutex> lock(heldMutex);
      if (holding) {
        held.push_back(line);
        return;
      }
    }
    impl.log.Line(line);
  }
  // While the device thread opens the stream, the libraries' messages are held: a retry that
  // fails as the last one did adds nothing to the log.
  void Hold() {
    std::lock_guard<std::mutex> lock(heldMutex);
    holding = true;
  }
  std::vector<std::string> Release() {
    std::lock_guard<std::mutex> lock(heldMutex);
    holding = false;
    return std::move(held);
  }

  Impl& impl;
  const uint64_t gen;
  std::atomic<bool> failed{false};
  std::mutex heldMutex;
  bool holding = false;
  std::vector<std::string> held;
  // The stream's thread only:
  std::unique_ptr<Resampler> resampler;      // soxr's, or
  std::unique_ptr<ShortFilter> shortFilter;  // for a device of steady periods
  std::vector<float> mono;
  unsigned rate = 48000;
  double ratio = 1.0;
  platform::PcClock lead = 0;
  bool owning = false;
  double origin = 0;        // the chip sample the stream's first frame corresponds to
  uint64_t framesOut = 0;
  int64_t firstNs = 0;
  uint64_t deviceFrames = 0;  // every frame the device took, silent ones too
  std::optional<UnderrunDetector> detector;
};

struct AudioOutput::Impl::Current {
  std::unique_ptr<StreamContext> context;
  std::unique_ptr<AudioStream> stream;
  int64_t openedNs = 0;
};

bool AudioOutput::Impl::TryOpen() {
  auto context = std::make_unique<StreamContext>(*this, ++generations);
  context->Hold();
  std::string error;
  auto stream = backend->Open(options, *context, error);
  if (stream) {
    context->Prepare(stream->Rate(), stream->BufferFrames(), stream->SteadyPeriods());
    if (!context->ConverterOk()) {
      error = "resampler: " + context->ConverterError();
    } else {
      callbacks.store(0, std::memory_order_relaxed);
      lastCallbackNs.store(NowNs(), std::memory_order_relaxed);
      activeGen.store(context->gen, std::memory_order_release);
      if (!stream->Start(error)) {
        activeGen.store(0, std::memory_order_release);
        error = "cannot start " + stream->Name() + ": " + error;
      } else {
        error.clear();
      }
    }
  } else if (error.empty()) {
    error = "no output device";
  }
  // A stream that did not start is closed while its messages are still held.
  if (!error.empty()) stream.reset();
  std::vector<std::string> lines = context->Release();
  if (!error.empty()) {
    // The state is logged once: the same failure again, every retry, adds nothing.
    while (!error.empty() && error.back() == '.') error.pop_back();
    if (error != lastFailure) {
      lines.push_back("no device: " + error + "; trying again every " + RetryText());
      log.Lines(lines);
      lastFailure = error;
    }
    // After a loss, the loss stays the reason.
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!everPlayed) silentBecause = options.mode == AudioOptions::Mode::Named
                                         ? "cannot open \"" + options.device + "\""
                                         : "no output device found";
    return false;
  }
  lastFailure.clear();
  opens.fetch_add(1, std::memory_order_relaxed);
  char text[256];
  std::snprintf(text, sizeof text, "%s @ %u Hz, %u frames", stream->Name().c_str(), stream->Rate(),
                stream->BufferFrames());
  lines.push_back(std::string("playing through ") + text);
  log.Lines(lines);
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    description = text;
    playing = Playing{stream->System(), stream->Device(), stream->Rate(), stream->BufferFrames()};
  }
  // The first device of a run is on the title screen; the ones after it make news.
  if (firstAttemptSeen) {
    Notice("Sound " + std::string(everPlayed ? "back" : "on") + ": " + stream->System() + " " + stream->Device());
  }
  everPlayed = true;
  current = std::make_unique<Current>();
  current->context = std::move(context);
  current->stream = std::move(stream);
  current->openedNs = SteadyNs();
  return true;
}

void AudioOutput::Impl::CloseCurrent() {
  if (!current) return;
  const uint64_t gen = current->context->gen;
  LoseStream(gen, NowNs(), kClosed);
  current->stream.reset();   // stops the callbacks (joins the stream's thread)
  current.reset();
  std::lock_guard<std::mutex> lock(stateMutex);
  description.clear();
  playing.reset();
}

void AudioOutput::Impl::DeviceLoop() {
  int64_t nextAttempt = SteadyNs();
  std::unique_lock<std::mutex> lock(mutex);
  while (!stopping) {
    lock.unlock();
    if (current) {
      const uint64_t gen = current->context->gen;
      bool gone = lostGen.load(std::memory_order_acquire) == gen;
      if (!gone && current->context->failed.load(std::memory_order_acquire)) gone = true;
      if (!gone && callbacks.load(std::memory_order_relaxed) == 0 &&
          SteadyNs() - current->openedNs > kStartGraceNs) {
        log.Line("the device never called back");
        gone = true;
      }
      if (gone) {
        const bool lost = lostGen.load(std::memory_order_acquire) == gen;
        log.Line("lost " + current->stream->Name() + " (" +
                 (lost ? LostText(lostBecause.load(std::memory_order_relaxed)) : "it failed") +
                 "); carrying on with the steady clock");
        const std::string label = current->stream->System() + " " + current->stream->Device();
        CloseCurrent();
        {
          std::lock_guard<std::mutex> state(stateMutex);
          silentBecause = "lost " + label + ", trying again";
        }
        Notice("Sound lost: " + label + "; trying again every " + RetryText());
        nextAttempt = SteadyNs() + static_cast<int64_t>(retryMs) * kMs;
      }
    }
    bool attempted = false;
    if (!current && SteadyNs() >= nextAttempt) {
      attempted = true;
      if (!TryOpen()) nextAttempt = SteadyNs() + static_cast<int64_t>(retryMs) * kMs;
      firstAttemptSeen = true;
    }
    lock.lock();
    if (attempted && !firstAttemptDone) {
      firstAttemptDone = true;
      cv.notify_all();
    }
    cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; });
  }
  lock.unlock();
  CloseCurrent();
}

AudioOutput::AudioOutput(const AudioOptions& options) : AudioOutput(options, AudioEnvironment{}) {}

AudioOutput::AudioOutput(const AudioOptions& options, AudioEnvironment environment)
    : impl_(std::make_unique<Impl>(options, std::move(environment))) {}

AudioOutput::~AudioOutput() { Stop(); }

void AudioOutput::Start() {
  Impl& m = *impl_;
  if (m.started.load()) return;
  m.clock.Reset(m.NowNs(), 0);
  m.started.store(true, std::memory_order_release);
  if (m.options.mode == AudioOptions::Mode::None) return;
  m.owner.store(kSteady, std::memory_order_release);
  m.steadyThread = std::thread([&m] { m.SteadyLoop(); });
  m.deviceThread = std::thread([&m] { m.DeviceLoop(); });
  std::unique_lock<std::mutex> lock(m.mutex);
  m.cv.wait_for(lock, std::chrono::seconds(5), [&m] { return m.firstAttemptDone || m.stopping; });
}

void AudioOutput::Stop() {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.stopping = true;
  }
  m.cv.notify_all();
  if (m.deviceThread.joinable()) m.deviceThread.join();
  if (m.steadyThread.joinable()) m.steadyThread.join();
  m.owner.store(kNobody, std::memory_order_release);
  m.ReportUnderruns(m.NowNs(), true);
}

platform::PcClock AudioOutput::Now() const {
  if (!impl_->started.load(std::memory_order_acquire)) return 0;
  return impl_->clock.Now(impl_->NowNs());
}

std::chrono::nanoseconds AudioOutput::TimeUntil(platform::PcClock clock) const {
  const platform::PcClock now = Now();
  if (now >= clock) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(AudioClock::NanosecondsIn(static_cast<int64_t>(clock - now)));
}

platform::PcClock AudioOutput::WaitUntil(platform::PcClock clock, std::chrono::nanoseconds maxWait) const {
  const auto deadline = std::chrono::steady_clock::now() + maxWait;
  for (;;) {
    const platform::PcClock now = Now();
    if (now >= clock) return now;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) return now;
    // The device clock may wait at the end of a buffer for the next callback: look again
    // after at most a millisecond once the estimate has passed.
    auto sleep = std::min<std::chrono::nanoseconds>(TimeUntil(clock), left);
    sleep = std::max<std::chrono::nanoseconds>(sleep, std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(sleep, left));
  }
}

void AudioOutput::OplWrite(platform::PcClock clock, uint8_t reg, uint8_t value) {
  Impl& m = *impl_;
  if (m.options.mode == AudioOptions::Mode::None) return;
  const StampedWrite w{clock, reg, value};
  if (m.ring.TryPush(w)) return;
  // Full: the renderer takes writes within a buffer. Wait for room a little, never for ever.
  if (m.started.load(std::memory_order_acquire) && m.owner.load(std::memory_order_acquire) != kNobody) {
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (m.ring.TryPush(w)) return;
    }
  }
  m.dropped.fetch_add(1, std::memory_order_relaxed);
}

bool AudioOutput::HasDevice() const { return impl_->owner.load(std::memory_order_acquire) == kDevice; }
uint64_t AudioOutput::Underruns() const { return impl_->underruns.load(std::memory_order_relaxed); }
uint64_t AudioOutput::DeviceLosses() const { return impl_->losses.load(std::memory_order_relaxed); }
uint64_t AudioOutput::DeviceOpens() const { return impl_->opens.load(std::memory_order_relaxed); }
uint64_t AudioOutput::DroppedWrites() const { return impl_->dropped.load(std::memory_order_relaxed); }
size_t AudioOutput::QueuedWrites() const { return impl_->ring.Size(); }

std::string AudioOutput::DeviceDescription() const {
  std::lock_guard<std::mutex> lock(impl_->stateMutex);
  return impl_->description;
}

std::string AudioOutput::Describe(size_t width) const {
  const Impl& m = *impl_;
  if (m.options.mode == AudioOptions::Mode::None) return "Output: no sound (--audio none)";
  std::lock_guard<std::mutex> lock(m.stateMutex);
  if (!m.playing) return ShortenMiddle("Output: no sound (" + m.silentBecause + ")", width);
  const Impl::Playing& p = *m.playing;
  char tail[96];
  std::snprintf(tail, sizeof tail, ", %u Hz, %.0f ms buffer", p.rate,
                std::round(p.frames * 1000.0 / std::max(1u, p.rate)));
  const std::string head = "Output: " + p.system + ", ";
  const size_t fixed = head.size() + std::strlen(tail);
  return head + ShortenMiddle(p.device, width > fixed ? width - fixed : 0) + tail;
}

std::optional<std::string> AudioOutput::TakeNotice() {
  std::lock_guard<std::mutex> lock(impl_->stateMutex);
  if (impl_->notices.empty()) return std::nullopt;
  std::string text = std::move(impl_->notices.front());
  impl_->notices.pop_front();
  return text;
}

platform::PcClock AudioOutput::Lead() const {
  const platform::PcClock lead = impl_->lead.load(std::memory_order_relaxed);
  return lead ? lead : impl_->steadyLead;
}

std::vector<std::string> AudioOutput::ListDevices(const std::string& logPath, std::shared_ptr<AudioBackend> backend) {
  AudioLog log(logPath);
  LogEvents events(log);
  if (!backend) backend = MakeRtAudioBackend();
  auto lines = Quietly([&] { return backend->List(events); });
  if (lines.empty()) lines.push_back(std::string("no output device: ") + kNoDeviceAtAll);
  return lines;
}

std::vector<std::string> AudioOutput::CheckOptions(const AudioOptions& options,
                                                   std::shared_ptr<AudioBackend> backend) {
  if (!options.logPath.empty()) {
    if (auto why = CheckAudioLog(options.logPath)) return {*why};
  }
  if (options.mode != AudioOptions::Mode::Named) return {};
  AudioLog log(options.logPath);
  LogEvents events(log);
  if (!backend) backend = MakeRtAudioBackend();
  auto [found, devices] = Quietly([&] {
    const bool has = backend->Has(options.device, events);
    return std::pair{has, has ? std::vector<std::string>{} : backend->List(events)};
  });
  if (found) return {};
  const std::string wanted = "no output device \"" + options.device + "\"";
  // The other devices are no help to someone who asked for the JACK server.
  std::string lower = options.device;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "jack") return {wanted + ": no JACK server is running"};
  if (devices.empty()) return {wanted + ": there is none (" + kNoDeviceAtAll + ")"};
  std::vector<std::string> lines{wanted + "; the devices are (--audio N or a part of the name):"};
  lines.insert(lines.end(), devices.begin(), devices.end());
  return lines;
}

std::optional<std::string> CheckAudioLog(const std::string& path) {
  // Non-blocking: a named pipe without a reader is refused at once instead of hanging.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  const int error = errno;
  std::string why;
  switch (error) {
    case ENOENT: why = "no such directory"; break;
    case ENOTDIR: why = "a part of the path is not a directory"; break;
    case EACCES:
    case EPERM: why = "not allowed"; break;
    case EISDIR: why = "is a directory"; break;
    case ENOSPC:
    case EDQUOT: why = "disk full"; break;
    case EROFS: why = "read-only file system"; break;
    case ENXIO: why = "a named pipe that nobody reads"; break;
    case ENAMETOOLONG: why = "name too long"; break;
    default: why = std::strerror(error); break;
  }
  return "cannot write the audio log " + path + ": " + why;
}

}  // namespace fennick::host
