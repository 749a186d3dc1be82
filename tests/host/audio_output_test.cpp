// The audio output on a scripted device: the device's callbacks drive the clock and the chip,
// a device that goes away hands over to the steady clock without a jump and comes back, and
// without any device the program runs in real time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "host/audio/audio_clock.h"
#include "host/audio/audio_output.h"
#include "host/audio/audio_device.h"
#include "host/audio/short_filter.h"
#include "opl2/timing.h"
#include "host/audio_fake_backend.h"

namespace fennick::host {
namespace {

using namespace std::chrono_literals;
constexpr int64_t kMs = 1000000;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits (in real time, for at most two seconds) until `condition` holds.
template <typename F>
bool Eventually(F condition) {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A sine note on channel 0 (fnum 580, block 4: 439.99 Hz), stamped from `t` on.
void PlayNote(AudioOutput& out, platform::PcClock t) {
  const uint8_t writes[][2] = {{0x20, 0x01}, {0x40, 0x3F}, {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0},
                               {0x83, 0x0F}, {0xC0, 0x01}, {0xA0, 0x44}, {0xB0, 0x32}};
  for (const auto& w : writes) {
    out.OplWrite(t, w[0], w[1]);
    t += 43;
  }
}

class ScriptedDevice : public ::testing::Test {
 protected:
  void SetUp() override { fakeNs = 1000 * kMs; }
  std::unique_ptr<AudioOutput> Make(int retryMs = 10, AudioOptions options = {}) {
    AudioEnvironment env;
    env.backend = backend;
    env.nowNs = [this] { return fakeNs.load(); };
    env.retryMs = retryMs;
    return std::make_unique<AudioOutput>(options, env);
  }
  // One device callback, the device's time moving on by one buffer.
  bool Callback(std::vector<float>& stereo, bool underrun = false) {
    const bool go = backend->Pull(stereo, underrun);
    fakeNs += static_cast<int64_t>(backend->frames) * 1000000000 / backend->rate;
    return go;
  }
  bool Callback(bool underrun = false) {
    std::vector<float> scratch;
    return Callback(scratch, underrun);
  }

  std::shared_ptr<testing::FakeBackend> backend = std::make_shared<testing::FakeBackend>();
  std::atomic<int64_t> fakeNs{0};
};

TEST_F(ScriptedDevice, CallbacksDriveTheClockAndANoteArrivesAtItsPitch) {
  auto out = Make();
  out->Start();
  ASSERT_TRUE(backend->Streaming());
  EXPECT_EQ(out->Now(), 0u);
  ASSERT_TRUE(Callback());
  EXPECT_TRUE(out->HasDevice());
  PlayNote(*out, out->Now());

  // A third of a second of callbacks: the clock reads the stream's position plus the lead.
  std::vector<float> left;
  const double chipPerFrame = opl2::kSampleRate / backend->rate;
  for (int i = 1; i < 32; ++i) {
    std::vector<float> stereo;
    const int64_t at = fakeNs;
    ASSERT_TRUE(Callback(stereo));
    const auto consumed = static_cast<platform::PcClock>(i * 480 * chipPerFrame * 24);
    fakeNs = at;
    EXPECT_NEAR(static_cast<double>(out->Now()), static_cast<double>(consumed + out->Lead()), 1.0);
    fakeNs = at + 480 * 1000000000LL / backend->rate;
    for (size_t f = 0; f < 480; ++f) {
      ASSERT_EQ(stereo[2 * f], stereo[2 * f + 1]) << "mono on both channels";
      left.push_back(stereo[2 * f]);
    }
  }
  // A 10 ms buffer and 6 ms for the resampler's look-ahead and the program's delays.
  EXPECT_EQ(out->Lead(), static_cast<platform::PcClock>(AudioClock::ClocksIn(16 * kMs)));

  // The note, past its attack: pitch from the zero crossings, level from the RMS.
  const size_t from = 4800;
  double sum = 0, firstCross = -1, lastCross = 0;
  int crossings = 0;
  for (size_t i = from; i < left.size(); ++i) {
    sum += left[i] * left[i];
    if (left[i - 1] < 0 && left[i] >= 0) {
      const double t = (i - 1) + -left[i - 1] / (left[i] - left[i - 1]);
      if (firstCross < 0) firstCross = t;
      lastCross = t;
      ++crossings;
    }
  }
  const double hz = (crossings - 1) * backend->rate / (lastCross - firstCross);
  EXPECT_NEAR(hz, 439.99, 0.5);
  EXPECT_GT(std::sqrt(sum / (left.size() - from)), 0.05);
  EXPECT_EQ(out->QueuedWrites(), 0u);
}

TEST_F(ScriptedDevice, ANoteWrittenWhileTheServerFillsItsBufferSounds) {
  // A sound server asks for its first buffers one right after the other, so the device's clock
  // moves a buffer at a time with no real time passing. The program reads the clock after the
  // first callback, and its writes reach the ring only after the second has rendered the chip
  // past their stamps: the whole note arrives late.
  auto out = Make();
  out->Start();
  ASSERT_TRUE(backend->Pull());
  const platform::PcClock t = out->Now();
  ASSERT_TRUE(backend->Pull());
  PlayNote(*out, t);
  std::vector<float> left;
  for (int i = 0; i < 30; ++i) {
    std::vector<float> stereo;
    ASSERT_TRUE(Callback(stereo));
    for (size_t f = 0; f < backend->frames; ++f) left.push_back(stereo[2 * f]);
  }
  EXPECT_EQ(out->QueuedWrites(), 0u);
  double sum = 0;
  for (size_t i = 4800; i < left.size(); ++i) sum += left[i] * left[i];
  EXPECT_GT(std::sqrt(sum / static_cast<double>(left.size() - 4800)), 0.05) << "the note is silent";
}

TEST_F(ScriptedDevice, OnADeviceOfSteadyPeriodsTheLeadIsShortAndNoWriteComesLate) {
  // A JACK server's 128-frame periods, each buffer played in its own cycle: the lead is the
  // period, the short filter's look-ahead and a millisecond. A note written at the last moment
  // before a callback (the clock waiting at its limit) sounds one lead after the position the
  // clock stood at, as exactly as one written just after a callback, a period earlier in it:
  // its writes reached the chip before it passed their stamps.
  const double chipPerFrame = opl2::kSampleRate / 48000;
  auto lateness = [&](bool atLimit) {
    backend = std::make_shared<testing::FakeBackend>();
    backend->steady = true;
    backend->frames = 128;
    auto out = Make();
    out->Start();
    std::vector<float> left;
    auto keep = [&](const std::vector<float>& stereo) {
      for (size_t f = 0; f < backend->frames; ++f) left.push_back(stereo[2 * f]);
    };
    std::vector<float> stereo;
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(Callback(stereo));
      keep(stereo);
    }
    if (!atLimit) {
      // Just after the callback, before the device's time moves on.
      EXPECT_TRUE(backend->Pull(stereo));
      keep(stereo);
    }
    // The clock stands at the frame after the ones taken, `stoodAt` (plus the lead).
    const double stoodAt = atLimit ? static_cast<double>(left.size()) : static_cast<double>(left.size() - 128);
    PlayNote(*out, out->Now());
    if (!atLimit) fakeNs += 128 * 1000000000LL / 48000;
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(Callback(stereo));
      keep(stereo);
    }
    EXPECT_EQ(out->QueuedWrites(), 0u);
    const double expected =
        stoodAt + (static_cast<double>(out->Lead()) + 8 * 43) / platform::kPcClocksPerChipSample / chipPerFrame;
    size_t onset = static_cast<size_t>(stoodAt);
    while (onset < left.size() && std::fabs(left[onset]) < 0.01f) ++onset;
    EXPECT_LT(onset, left.size()) << "the note is silent";
    const double periodNs = 128 * 1e9 / 48000;
    const double lookAheadNs = ShortFilter::LookAhead() * 1e9 / opl2::kSampleRate;
    EXPECT_EQ(out->Lead(), static_cast<platform::PcClock>(
                               AudioClock::ClocksIn(static_cast<int64_t>(periodNs + lookAheadNs) + kMs)));
    return static_cast<double>(onset) - expected;
  };
  const double early = lateness(false);
  const double atLimit = lateness(true);
  EXPECT_NEAR(atLimit, early, 1.0);
  EXPECT_LT(std::fabs(early), 5.0) << "the note sounds a lead after it was written";
}

TEST_F(ScriptedDevice, UnderrunsReportedByTheDeviceAreCounted) {
  auto out = Make();
  out->Start();
  ASSERT_TRUE(Callback());
  ASSERT_TRUE(Callback(true));
  ASSERT_TRUE(Callback());
  ASSERT_TRUE(Callback(true));
  EXPECT_EQ(out->Underruns(), 2u);
  EXPECT_TRUE(out->HasDevice());
}

struct LossCase {
  const char* name;
  // Makes the device go away; the fake time is where the device's clock stopped.
  void (*lose)(ScriptedDevice&, testing::FakeBackend&);
};

class DeviceLoss : public ScriptedDevice, public ::testing::WithParamInterface<LossCase> {
 public:
  static void Stall(ScriptedDevice&, testing::FakeBackend&) {}
  static void Break(ScriptedDevice&, testing::FakeBackend& b) { b.Break("Connection terminated"); }
};

TEST_P(DeviceLoss, SteadyClockTakesOverWithoutAJumpAndTheDeviceComesBack) {
  auto out = Make();
  out->Start();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Callback());
  ASSERT_TRUE(out->HasDevice());
  EXPECT_EQ(out->Describe(), "Output: Fake, Fake Output, 48000 Hz, 10 ms buffer");
  EXPECT_EQ(out->TakeNotice(), std::nullopt) << "the device of the start is no news";
  backend->available = false;
  GetParam().lose(*this, *backend);

  // Time goes on without callbacks; the readings wait at the end of the last buffer until the
  // watchdog (or the next callback, for a broken stream) gives the device up.
  platform::PcClock last = out->Now();
  if (std::string(GetParam().name) == "broken") {
    Callback();
  } else {
    for (int i = 0; i < 60; ++i) {
      fakeNs += 10 * kMs;
      const platform::PcClock now = out->Now();
      ASSERT_GE(now, last);
      last = now;
    }
  }
  ASSERT_TRUE(Eventually([&] { return !out->HasDevice(); }));
  EXPECT_EQ(out->DeviceLosses(), 1u);
  const platform::PcClock atSwitch = out->Now();
  EXPECT_GE(atSwitch, last);
  EXPECT_LE(atSwitch, last + AudioClock::ClocksIn(12 * kMs)) << "no jump at the switch";
  fakeNs += 100 * kMs;
  EXPECT_EQ(out->Now(), atSwitch + AudioClock::ClocksIn(100 * kMs)) << "steady, in real time";

  // One line for the message line, and the title's line says why there is no sound.
  std::optional<std::string> notice;
  ASSERT_TRUE(Eventually([&] { return (notice = out->TakeNotice()).has_value(); }));
  EXPECT_EQ(*notice, "Sound lost: Fake Fake Output; trying again every 0.01 s");
  EXPECT_EQ(out->Describe(), "Output: no sound (lost Fake Fake Output, trying again)");
  std::this_thread::sleep_for(50ms);  // retries that fail add nothing
  EXPECT_EQ(out->TakeNotice(), std::nullopt);

  // Plugged in again: the device thread reopens it and its callbacks take over again.
  backend->available = true;
  ASSERT_TRUE(Eventually([&] { return backend->Opens() == 2 && backend->Streaming(); }));
  ASSERT_TRUE(Eventually([&] { return (notice = out->TakeNotice()).has_value(); }));
  EXPECT_EQ(*notice, "Sound back: Fake Fake Output");
  EXPECT_EQ(out->TakeNotice(), std::nullopt);
  const platform::PcClock beforeReturn = out->Now();
  // The first callback may find the steady thread in the middle of a piece: it plays silence
  // then, and takes over at the next one (a device's next callback comes a buffer later).
  EXPECT_TRUE(Eventually([&] {
    if (!Callback()) return false;
    std::this_thread::sleep_for(2ms);
    return out->HasDevice();
  }));
  EXPECT_EQ(out->DeviceOpens(), 2u);
  EXPECT_GE(out->Now(), beforeReturn);
  for (int i = 0; i < 5; ++i) {
    const platform::PcClock before = out->Now();
    ASSERT_TRUE(Callback());
    EXPECT_GE(out->Now(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Audio, DeviceLoss,
                         ::testing::Values(LossCase{"stalled", &DeviceLoss::Stall},
                                           LossCase{"broken", &DeviceLoss::Break}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedDevice, AStreamTakingBuffersFasterThanRealTimeIsGivenUp) {
  // Writes failing at once make the library call back as fast as it can; the device's time
  // does not move.
  auto out = Make(100000);
  out->Start();
  bool stopped = false;
  for (int i = 0; i < 200 && !stopped; ++i) stopped = !backend->Pull();
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(out->HasDevice());
  EXPECT_LT(out->Now(), AudioClock::ClocksIn(400 * kMs)) << "the program was not carried along";
}

// Without a device the clock is the steady clock: bracketed by real time read around it.
void ExpectRealTime(AudioOutput& out, int64_t startedBefore, int64_t startedAfter) {
  std::this_thread::sleep_for(50ms);
  const int64_t before = SteadyNs();
  const platform::PcClock now = out.Now();
  const int64_t after = SteadyNs();
  EXPECT_GE(static_cast<int64_t>(now), AudioClock::ClocksIn(before - startedAfter));
  EXPECT_LE(static_cast<int64_t>(now), AudioClock::ClocksIn(after - startedBefore));
}

TEST(AudioOutputWithoutDevice, NoneRunsInRealTimeAndTakesNoWrites) {
  AudioOptions options;
  options.mode = AudioOptions::Mode::None;
  AudioOutput out(options);
  const int64_t before = SteadyNs();
  out.Start();
  const int64_t after = SteadyNs();
  for (int i = 0; i < 100000; ++i) out.OplWrite(static_cast<platform::PcClock>(i), 0xA0, 0x44);
  EXPECT_EQ(out.QueuedWrites(), 0u);
  EXPECT_FALSE(out.HasDevice());
  ExpectRealTime(out, before, after);
  const platform::PcClock target = out.Now() + AudioClock::ClocksIn(30 * kMs);
  EXPECT_GE(out.WaitUntil(target, 1s), target);
}

TEST(AudioOutputWithoutDevice, AFailedOpenRunsInRealTimeAndDrainsTheWrites) {
  auto backend = std::make_shared<testing::FakeBackend>();
  backend->available = false;
  AudioEnvironment env;
  env.backend = backend;
  AudioOutput out(AudioOptions{}, env);
  const int64_t before = SteadyNs();
  out.Start();
  const int64_t after = SteadyNs();
  EXPECT_FALSE(out.HasDevice());
  ExpectRealTime(out, before, after);
  // A program's worth of writes, a little ahead of the clock as the program's are: they are
  // taken as their time comes.
  platform::PcClock t = out.Now();
  for (int i = 0; i < 3000; ++i, t += 43) out.OplWrite(t, static_cast<uint8_t>(0xA0 + i % 9), 0x44);
  out.WaitUntil(t + out.Lead() + AudioClock::ClocksIn(30 * kMs), 2s);
  EXPECT_TRUE(Eventually([&] { return out.QueuedWrites() == 0; }));
  EXPECT_EQ(out.DroppedWrites(), 0u);
}

// ---- what the output tells people: the title's line, the message line's notices, the log

// A directory of its own for the files a test writes, removed with it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "fennick_audio_XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ScriptedDevice, ADeviceFoundAfterAStartWithoutOneIsNews) {
  backend->available = false;
  auto out = Make();
  out->Start();
  EXPECT_EQ(out->Describe(), "Output: no sound (no output device found)");
  EXPECT_EQ(out->TakeNotice(), std::nullopt) << "the title screen says it";
  backend->available = true;
  std::optional<std::string> notice;
  ASSERT_TRUE(Eventually([&] { return (notice = out->TakeNotice()).has_value(); }));
  EXPECT_EQ(*notice, "Sound on: Fake Fake Output");
}

TEST(AudioOutputDescription, SaysWhyThereIsNoSound) {
  AudioOptions none;
  none.mode = AudioOptions::Mode::None;
  EXPECT_EQ(AudioOutput(none).Describe(), "Output: no sound (--audio none)");

  auto backend = std::make_shared<testing::FakeBackend>();
  backend->available = false;
  AudioEnvironment env;
  env.backend = backend;
  AudioOptions named;
  named.mode = AudioOptions::Mode::Named;
  named.device = "USB";
  AudioOutput out(named, env);
  out.Start();
  EXPECT_EQ(out.Describe(), "Output: no sound (cannot open \"USB\")");
}

TEST_F(ScriptedDevice, ALongDeviceNameIsShortenedInItsMiddleToFitTheRow) {
  backend->deviceName = "HDA Intel PCH, ALC892 Analog (hw:CARD=PCH,DEV=0) on the front panel jack";
  auto out = Make();
  out->Start();
  ASSERT_TRUE(Callback());
  const std::string tail = ", 48000 Hz, 10 ms buffer";
  for (size_t width : {80u, 60u, 50u}) {
    const std::string line = out->Describe(width);
    EXPECT_EQ(line.size(), width) << line;
    EXPECT_EQ(line.rfind("Output: Fake, HDA", 0), 0u) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << "the rate and buffer stay whole";
  }
  EXPECT_EQ(out->Describe(200), "Output: Fake, " + backend->deviceName + tail);
}

TEST_F(ScriptedDevice, AFailingDeviceIsLoggedOncePerStateNotEveryRetry) {
  TempDir dir;
  AudioOptions options;
  options.logPath = dir.Path() + "/audio.log";
  backend->available = false;
  backend->openMessages = {"alsa: cannot find card '0'", "alsa: Invalid CTL default"};
  auto out = Make(10, options);
  out->Start();
  ASSERT_TRUE(Eventually([&] { return backend->attempts >= 10; }));
  std::string log = ReadFile(options.logPath);
  EXPECT_EQ(Count(log, "cannot find card '0'"), 1u) << log;
  EXPECT_EQ(Count(log, "Invalid CTL default"), 1u) << log;
  EXPECT_EQ(Count(log, "no device: unplugged; trying again every 0.01 s"), 1u) << log;

  // Another state: logged once again.
  backend->unpluggedError = "the server refused the connection";
  const int before = backend->attempts;
  ASSERT_TRUE(Eventually([&] { return backend->attempts >= before + 10; }));
  backend->available = true;
  ASSERT_TRUE(Eventually([&] { return Count(ReadFile(options.logPath), "playing through") == 1; }));
  log = ReadFile(options.logPath);
  EXPECT_EQ(Count(log, "no device: the server refused the connection"), 1u) << log;
  EXPECT_EQ(Count(log, "cannot find card '0'"), 3u) << "with each state, and the opening";
  EXPECT_NE(log.find("playing through fake Fake Output @ 48000 Hz, 480 frames"), std::string::npos) << log;
}

TEST_F(ScriptedDevice, UnderrunsAreCountedFromTheCallbacksTimingAndLoggedABurstAtATime) {
  TempDir dir;
  AudioOptions options;
  options.logPath = dir.Path() + "/audio.log";
  auto out = Make(10, options);
  out->Start();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(Callback());
  // A burst the device reports itself.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Callback(true));
  // Quiet for a second of the device's time: the burst is over and logged.
  ASSERT_TRUE(Eventually([&] {
    if (!Callback()) return false;
    std::this_thread::sleep_for(1ms);
    return Count(ReadFile(options.logPath), "underrun") == 1;
  }));
  std::string log = ReadFile(options.logPath);
  EXPECT_NE(log.find("3 underruns in "), std::string::npos) << log;
  EXPECT_NE(log.find("(3 since the start)"), std::string::npos) << log;

  // A server that says nothing: a callback 30 ms late, and the stream's position 30 ms behind
  // real time from then on.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Callback());
  fakeNs += 30 * kMs;
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(Callback());
  EXPECT_EQ(out->Underruns(), 4u);
  EXPECT_TRUE(out->HasDevice());
  out->Stop();  // logs the burst still open
  log = ReadFile(options.logPath);
  EXPECT_NE(log.find("underrun, about 30.0 ms of sound lost (4 since the start)"), std::string::npos) << log;
}

TEST(AudioOutputDevices, TheListingIsNeverEmpty) {
  // No sound server: the listing says so instead of printing nothing.
  setenv("PULSE_SERVER", "unix:/nonexistent/fennick-test", 1);
  const auto lines = AudioOutput::ListDevices();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_FALSE(line.empty());
}

struct RefusalCase {
  const char* name;
  AudioOptions::Mode mode;
  const char* device;
  bool serverRunning;
  const char* log;  // under the test's directory: "" none; "dir/" the directory itself
  std::vector<std::string> expected;  // "@" stands for the test's directory
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class AudioRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AudioRefusal, NamesTheProblemBeforeTheStart) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.Path() + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir.Path() + "/logs").c_str(), 0700), 0);
  auto backend = std::make_shared<testing::FakeBackend>();
  backend->available = c.serverRunning;
  AudioOptions options;
  options.mode = c.mode;
  options.device = c.device;
  if (*c.log) options.logPath = dir.Path() + "/" + c.log;
  std::vector<std::string> expected;
  for (std::string line : c.expected) {
    if (const size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, dir.Path());
    expected.push_back(line);
  }
  EXPECT_EQ(AudioOutput::CheckOptions(options, backend), expected);
}

const char* const kNoDevice = "no output device \"USB\"; the devices are (--audio N or a part of the name):";

INSTANTIATE_TEST_SUITE_P(
    Audio, AudioRefusal,
    ::testing::Values(
        RefusalCase{"device by number", AudioOptions::Mode::Named, "0", true, "", {}},
        RefusalCase{"device by name", AudioOptions::Mode::Named, "Fake Output", true, "", {}},
        RefusalCase{"device that is not there", AudioOptions::Mode::Named, "USB", true, "",
                    {kNoDevice, " 0  fake   Fake Output"}},
        RefusalCase{"no sound server", AudioOptions::Mode::Named, "0", false, "",
                    {"no output device \"0\": there is none (no sound server answered and no sound "
                     "card could be opened)"}},
        RefusalCase{"jack without a JACK server", AudioOptions::Mode::Named, "jack", true, "",
                    {"no output device \"jack\": no JACK server is running"}},
        RefusalCase{"default without a server plays silently", AudioOptions::Mode::Default, "", false, "", {}},
        RefusalCase{"a new log", AudioOptions::Mode::Default, "", true, "audio.log", {}},
        RefusalCase{"log in a directory that is not there", AudioOptions::Mode::Default, "", true,
                    "missing/audio.log", {"cannot write the audio log @/missing/audio.log: no such directory"}},
        RefusalCase{"log that is a directory", AudioOptions::Mode::None, "", true, "logs",
                    {"cannot write the audio log @/logs: is a directory"}},
        RefusalCase{"log under a file", AudioOptions::Mode::Default, "", true, "pipe/audio.log",
                    {"cannot write the audio log @/pipe/audio.log: a part of the path is not a directory"}},
        RefusalCase{"log into a pipe nobody reads", AudioOptions::Mode::Default, "", true, "pipe",
                    {"cannot write the audio log @/pipe: a named pipe that nobody reads"}},
        RefusalCase{"the log goes first", AudioOptions::Mode::Named, "USB", true, "logs",
                    {"cannot write the audio log @/logs: is a directory"}}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(AudioLogCheck, ALogTheUserMayNotWriteIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  const std::string path = dir.Path() + "/audio.log";
  ASSERT_EQ(close(open(path.c_str(), O_CREAT | O_WRONLY, 0444)), 0);
  EXPECT_EQ(CheckAudioLog(path), "cannot write the audio log " + path + ": not allowed");
}

}  // namespace
}  // namespace fennick::host
