// Register access: the exact port sequence of a write, the shadow's skip, the forced write, the
// time a write takes, and the start-up reset.
#include <gtest/gtest.h>

#include "replay/opl_access.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

using testing::ReplayFixture;

struct PortAccess {
  bool out;
  uint16_t port;
  uint8_t value;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// Logs reads as well as writes, in order, because the reads are part of the sequence under test. A
// read is stored with value 0, which Sequence relies on when it builds its entries.
class RecordingPorts : public platform::PortDevice {
 public:
  void Output(uint16_t port, uint8_t value, platform::PcClock) override { log.push_back({true, port, value}); }
  uint8_t Input(uint16_t port, platform::PcClock) override {
    log.push_back({false, port, 0});
    return 0;
  }
  std::vector<PortAccess> log;
};

// The expected accesses of one register write: the register number, 6 reads as a delay, the value,
// then 35 reads as a longer delay. That is 1 + 6 + 1 + 35 = 43 accesses.
std::vector<PortAccess> Sequence(uint8_t reg, uint8_t value) {
  std::vector<PortAccess> s;
  s.push_back({true, 0x388, reg});
  for (int i = 0; i < 6; ++i) s.push_back({false, 0x388, 0});
  s.push_back({true, 0x389, value});
  for (int i = 0; i < 35; ++i) s.push_back({false, 0x389, 0});
  return s;
}

struct OplAccessTest : ::testing::Test {
  ReplayFixture f;
  RecordingPorts ports;
  void SetUp() override {
    f.t.Ports().Attach(0x388, &ports);
    f.t.Ports().Attach(0x389, &ports);
  }
};

TEST_F(OplAccessTest, ARepeatedValueIsWrittenOnceWithTheFullPortSequence) {
  replay::OplWrite(f.t, 0xA3, 0x57);
  replay::OplWrite(f.t, 0xA3, 0x57);
  // Comparing the whole log with a single sequence also proves that the second call touched
  // neither port, not even for a delay read.
  EXPECT_EQ(ports.log, Sequence(0xA3, 0x57));
  EXPECT_EQ(f.Shadow(0xA3), 0x57);
}

TEST_F(OplAccessTest, AForcedWriteAlwaysReachesThePorts) {
  replay::OplWrite(f.t, 0xB0, 0x29);
  // Only the forced write may remain in the log; the first write just puts 0x29 in the shadow, so
  // that a plain repeat would be skipped.
  ports.log.clear();
  replay::OplWriteForced(f.t, 0xB0, 0x29);
  EXPECT_EQ(ports.log, Sequence(0xB0, 0x29));
  EXPECT_EQ(f.Shadow(0xB0), 0x29);
}

TEST(OplAccessTiming, AWriteTakes43ClocksAndItsDataLeavesOnTheEighthAccess) {
  ReplayFixture f;
  const platform::PcClock start = f.machine.Clock();
  replay::OplWrite(f.t, 0x20, 0x01);
  // A different register, so the shadow cannot skip this write although the value is the same.
  replay::OplWrite(f.t, 0x21, 0x01);
  EXPECT_EQ(f.machine.Clock() - start, 86u);
  ASSERT_EQ(f.host.OplWrites().size(), 2u);
  // At one clock per access, the register number goes out at start + 0, the six reads take clocks
  // 1 to 6 and the value leaves at start + 7.
  EXPECT_EQ(f.host.OplWrites()[0].clock, start + 7);
  EXPECT_EQ(f.host.OplWrites()[1].clock, start + 43 + 7);
}

TEST(ResetCardAndDefaults, PutsChipShadowSongAndChannelsInTheirStartState) {
  ReplayFixture f;
  auto& r = f.t.replay;
  // Dirty everything the reset is responsible for.
  f.t.song.InstrumentNumber(5)[0] = 0x77;
  f.t.song.NameNumber(31).length = 3;
  r.ChannelInstrument[4] = 9;
  r.CarrierLevel[2] = 11;
  r.ChannelEnabled[8] = 0;
  r.Speed = 3;
  replay::OplWrite(f.t, 0x43, 0x12);
  // The write to 0x43 above must not count among the 248 expected below.
  f.Clear();

  replay::ResetCardAndDefaults(f.t);

  const auto& writes = f.host.OplWrites();
  // Registers 0x01 to 0xF5 are zeroed in ascending order, which makes 245 writes, and three more
  // set the start values of 0x01, 0x08 and 0xBD, the last of them to 0xBD.
  ASSERT_EQ(writes.size(), 245u + 3u);
  for (int reg = 1; reg <= 0xF5; ++reg) {
    EXPECT_EQ(writes[static_cast<size_t>(reg - 1)].reg, reg);
    EXPECT_EQ(writes[static_cast<size_t>(reg - 1)].value, 0);
  }
  EXPECT_EQ(f.Writes().back(), (testing::RegWrite{0xBD, 0xC0}));
  // The shadow is checked from register 0, which the zeroing loop does not write, and 0x43 must
  // have lost its 0x12.
  for (int reg = 0; reg <= 0xF5; ++reg) {
    const uint8_t expected = reg == 0x01 ? 0x20 : reg == 0x08 ? 0x40 : reg == 0xBD ? 0xC0 : 0x00;
    EXPECT_EQ(f.Shadow(reg), expected) << "register " << reg;
  }
  for (int n = 1; n <= 31; ++n) {
    EXPECT_EQ(f.t.song.InstrumentNumber(n), song::DefaultInstrument);
    EXPECT_EQ(f.t.song.NameNumber(n), song::InstrumentName{});
  }
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(r.ChannelInstrument[c], 0);
    EXPECT_EQ(r.CarrierLevel[c], 0);
    EXPECT_EQ(r.ModulatorLevel[c], 0);
    EXPECT_EQ(r.ChannelEnabled[c], 1);
  }
  EXPECT_EQ(r.Speed, 7);
}

}  // namespace
}  // namespace fennick
