// The audio output on a scripted device: the device's callbacks drive the clock and the chip,
// a device that goes away hands over to the steady clock without a jump and comes back, and
// without any device the program runs in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "host/audio/audio_clock.h"
#include "host/audio/audio_output.h"
#include "host/audio/audio_device.h"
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
  std::unique_ptr<AudioOutput> Make(int retryMs = 10) {
    AudioEnvironment env;
    env.backend = backend;
    env.nowNs = [this] { return fakeNs.load(); };
    env.retryMs = retryMs;
    AudioOptions options;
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
  // A 10 ms buffer and 7 ms for the resampler's look-ahead and the program's delays.
  EXPECT_EQ(out->Lead(), static_cast<platform::PcClock>(AudioClock::ClocksIn(17 * kMs)));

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

  // Plugged in again: the device thread reopens it and its callbacks take over again.
  backend->available = true;
  ASSERT_TRUE(Eventually([&] { return backend->Opens() == 2 && backend->Streaming(); }));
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

}  // namespace
}  // namespace fennick::host
