// The frame clock: timer divisors and their port writes, the lowest usable rate, the wait for a
// frame, the play clock digits and the border colour's port sequence.
#include <gtest/gtest.h>

#include "replay/frame_clock.h"
#include "song/song.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

using testing::ReplayFixture;

class RecordingOutputs : public platform::PortDevice {
 public:
  void Output(uint16_t port, uint8_t value, platform::PcClock) override { log.emplace_back(port, value); }
  uint8_t Input(uint16_t, platform::PcClock) override { return 0; }
  std::vector<std::pair<uint16_t, uint8_t>> log;
};

struct RateCase {
  uint16_t rate;
  uint32_t divisor;
};

class StartFrameTimerTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(StartFrameTimerTest, ProgramsChannel0WithTheDivisor) {
  const RateCase c = GetParam();
  {
    ReplayFixture f;
    replay::StartFrameTimer(f.t, c.rate);
    EXPECT_EQ(f.machine.TimerDivisor(), c.divisor);
  }
  ReplayFixture f;
  RecordingOutputs timer;
  f.t.Ports().Attach(0x40, &timer);
  f.t.Ports().Attach(0x43, &timer);
  replay::StartFrameTimer(f.t, c.rate);
  const std::vector<std::pair<uint16_t, uint8_t>> expected{
      {0x43, 0x36}, {0x40, static_cast<uint8_t>(c.divisor & 0xFF)}, {0x40, static_cast<uint8_t>(c.divisor >> 8)}};
  EXPECT_EQ(timer.log, expected);
}

// Rates below 19 would overflow the 16-bit divisor (0 would divide by zero): they run at 19.
// Rates above 100 (only a damaged file holds them) would run a timer of tens of kHz: 100.
INSTANTIATE_TEST_SUITE_P(Rates, StartFrameTimerTest,
                         ::testing::Values(RateCase{50, 23863}, RateCase{100, 11931}, RateCase{19, 62798},
                                           RateCase{18, 62798}, RateCase{0, 62798}, RateCase{101, 11931}, RateCase{65535, 11931}),
                         [](const auto& info) { return "Rate" + std::to_string(info.param.rate); });

TEST(FrameClock, UsableFrameRateKeepsRatesFrom19To100) {
  EXPECT_EQ(song::UsableFrameRate(0), 19);
  EXPECT_EQ(song::UsableFrameRate(18), 19);
  EXPECT_EQ(song::UsableFrameRate(19), 19);
  EXPECT_EQ(song::UsableFrameRate(70), 70);
  EXPECT_EQ(song::UsableFrameRate(100), 100);
  EXPECT_EQ(song::UsableFrameRate(101), 100);
  EXPECT_EQ(song::UsableFrameRate(65535), 100);
}

TEST(FrameClock, WaitFrameWithTheFlagSetReturnsAtOnceAndClearsIt) {
  ReplayFixture f;
  f.t.replay.FrameFlag = 1;
  f.t.replay.ClockFrames = 4;
  const auto before = f.machine.Clock();
  replay::WaitFrame(f.t);
  EXPECT_EQ(f.machine.Clock(), before);
  EXPECT_EQ(f.t.replay.FrameFlag, 0);
  EXPECT_EQ(f.t.replay.ClockFrames, 5);
}

TEST(FrameClock, WaitFrameWithTheFlagClearRunsToTheNextInterrupt) {
  ReplayFixture f;
  f.t.replay.FrameFlag = 0;
  const auto due = f.machine.NextInterruptDue();
  replay::WaitFrame(f.t);
  // The handler's end-of-interrupt output takes one clock.
  EXPECT_EQ(f.machine.Clock(), due + 1);
  EXPECT_EQ(f.t.replay.FrameFlag, 0);
}

std::string Clock(const ReplayFixture& f) {
  std::string s;
  for (int c = 72; c <= 76; ++c) s += static_cast<char>(f.machine.Video().Get(4, c).character);
  return s;
}

TEST(PlayClock, ShowsZeroAfterAResetAndAMinuteAfter60SecondsOfFrames) {
  ReplayFixture f;
  f.machine.Video().PutCharacter(4, 74, ':');
  replay::ResetPlayClock(f.t);
  replay::UpdatePlayClock(f.t);
  EXPECT_EQ(Clock(f), "00:00");
  for (int frame = 0; frame < 60 * 50; ++frame) {
    ++f.t.replay.ClockFrames;
    replay::UpdatePlayClock(f.t);
  }
  EXPECT_EQ(Clock(f), "01:00");
}

// A song file may carry any 16-bit rate, and the timer takes every rate from 19 up: the clock
// still starts at 00:00 and counts a second per FrameRate frames, also when a row's frames carry
// the count past 255.
TEST(PlayClock, CountsSecondsAtHighRates) {
  for (uint16_t rate : {uint16_t{240}, uint16_t{300}, uint16_t{65535}}) {
    ReplayFixture f;
    f.machine.Video().PutCharacter(4, 74, ':');
    f.t.song.FrameRate = rate;
    f.t.replay.ClockMinutes = 9;
    f.t.replay.ClockSeconds = 9;
    replay::DrawPlayClock(f.t);
    replay::ResetPlayClock(f.t);
    replay::UpdatePlayClock(f.t);
    EXPECT_EQ(Clock(f), "00:00") << rate;
    // Rows of 31 frames, the clock looked at once per row as the sequencer does.
    const uint32_t frames = 3u * rate + 31u;
    for (uint32_t frame = 1; frame <= frames; ++frame) {
      ++f.t.replay.ClockFrames;
      if (frame % 31 == 0) replay::UpdatePlayClock(f.t);
    }
    EXPECT_EQ(Clock(f), "00:03") << rate;
  }
}

TEST(PlayClock, DigitsKeepTheFirstTwoOfLargeValuesAndPadSmallOnes) {
  ReplayFixture f;
  f.machine.Video().PutCharacter(4, 74, ':');
  f.machine.Video().PutAttribute(4, 72, 0x4E);
  f.t.replay.ClockMinutes = 123;
  f.t.replay.ClockSeconds = 7;
  replay::DrawPlayClock(f.t);
  EXPECT_EQ(Clock(f), "12:07");
  EXPECT_EQ(f.machine.Video().Get(4, 72).attribute, 0x4E);  // character bytes only
  f.t.replay.ClockMinutes = 0;
  f.t.replay.ClockSeconds = 59;
  replay::DrawPlayClock(f.t);
  EXPECT_EQ(Clock(f), "00:59");
}

TEST(FrameClock, BorderColourWaitsForBlankingThenWritesIndexValueAndEnable) {
  ReplayFixture f;
  RecordingOutputs vga;
  f.t.Ports().Attach(0x3C0, &vga);
  replay::WriteAttributeRegister(f.t, 0x11, 0x01);
  const std::vector<std::pair<uint16_t, uint8_t>> expected{{0x3C0, 0x11}, {0x3C0, 0x01}, {0x3C0, 0x20}};
  EXPECT_EQ(vga.log, expected);
}

}  // namespace
}  // namespace fennick
