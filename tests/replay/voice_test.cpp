// Voice control on a recording bus: which registers each operation writes, in which order, and
// the carry and borrow points of the pitch slides.
#include <gtest/gtest.h>

#include "replay/opl_access.h"
#include "replay/voice.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

using testing::RegWrite;
using testing::ReplayFixture;
using W = std::vector<RegWrite>;

// A word holds the key-on bit at 2000h, the block in bits 10 to 12 and the F-number in the low ten
// bits: 2000h + 2 * 400h + 157h = 2957h. Its high byte goes to the channel's B0 register and its
// low byte to A0. Entry 0 is no note and has no key bit.
TEST(NoteTable, HoldsTheKeyOnBitBlockAndFNumberOfEveryNote) {
  EXPECT_EQ(replay::NoteTable[0], 0x0000);
  EXPECT_EQ(replay::NoteTable[1], 0x2957);   // C-1: block 2, F-number 343
  EXPECT_EQ(replay::NoteTable[13], 0x2D57);  // C-2: block 3
  EXPECT_EQ(replay::NoteTable[22], 0x2E41);  // block 3, F-number 577
  EXPECT_EQ(replay::NoteTable[36], 0x3287);  // B-3: block 4, F-number 647
}

// Levels are attenuations: 0 is the loudest and 63 the quietest. The master volume therefore
// scales 63 - level, and the quietest level stays at 63 whatever the volume. The loop relies on
// start-up leaving the master volume full.
TEST(ScaleLevel, FullMasterVolumeKeepsEveryLevelAndHalfVolumeHalvesTheLoudness) {
  ReplayFixture f;
  for (int level = 0; level <= 63; ++level) EXPECT_EQ(replay::ScaleLevel(f.t, static_cast<uint8_t>(level)), level);
  f.t.replay.MasterVolume = 32;
  EXPECT_EQ(replay::ScaleLevel(f.t, 0), 32);   // 63 - 63*32/64
  EXPECT_EQ(replay::ScaleLevel(f.t, 63), 63);
}

TEST(LoadInstrument, DefaultInstrumentOnAFreshCardWritesOnlyWhatDiffersFromTheShadow) {
  ReplayFixture f;
  replay::LoadInstrument(f.t, 0, 1);
  // No B0 write comes first because the channel isn't sounding. The instrument's other registers
  // already match the shadow and are skipped.
  EXPECT_EQ(f.Writes(), (W{{0xC0, 0x01}, {0x80, 0xF0}, {0x83, 0xF0}, {0x40, 0x3F}, {0x43, 0x3F}}));
  EXPECT_EQ(f.t.replay.ModulatorLevel[0], 63);
  EXPECT_EQ(f.t.replay.CarrierLevel[0], 63);
  EXPECT_EQ(f.t.replay.ChannelInstrument[0], 1);
}

TEST(LoadInstrument, WritesEveryByteInRegisterOrderOnTheChannelsSlots) {
  ReplayFixture f;
  // Every byte differs, so a swapped register or slot shows up. The last two carry key-scale bits
  // above the six level bits: 89h is 80h with level 9, 4Ah is 40h with level 10.
  const song::Instrument piano{{0x0A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x89, 0x4A}};
  replay::OplWrite(f.t, 0xB4, 0x31);  // a note sounding on channel 4 (slots 09h and 0Ch)
  f.Clear();
  replay::LoadInstrument(f.t, piano, 4, 7);
  // The sounding note is cut before anything else changes. Then comes the feedback byte, then
  // modulator and carrier in turn for each register group, with the levels last.
  EXPECT_EQ(f.Writes(), (W{{0xB4, 0x00}, {0xC4, 0x0A}, {0x29, 0x01}, {0x2C, 0x02}, {0x69, 0x03}, {0x6C, 0x04},
                           {0x89, 0x05}, {0x8C, 0x06}, {0xE9, 0x07}, {0xEC, 0x08}, {0x49, 0x89}, {0x4C, 0x4A}}));
  EXPECT_EQ(f.t.replay.ModulatorLevel[4], 0x09);
  EXPECT_EQ(f.t.replay.CarrierLevel[4], 0x0A);
  EXPECT_EQ(f.t.replay.ChannelInstrument[4], 7);
}

TEST(KeyOnNote, ASilentChannelGetsItsFrequencyAndAForcedKeyOn) {
  ReplayFixture f;
  replay::KeyOnNote(f.t, 0, 1);
  EXPECT_EQ(f.Writes(), (W{{0xA0, 0x57}, {0xB0, 0x29}}));
}

TEST(KeyOnNote, ASoundingNoteIsKeyedOffThenOnEvenWithTheSameValue) {
  ReplayFixture f;
  replay::KeyOnNote(f.t, 0, 1);
  f.Clear();
  replay::KeyOnNote(f.t, 0, 1);
  // Clearing the key bit turns 29h into 09h, then 29h is written again. A0 already holds the right
  // byte and is skipped; the key-on must go out although the note is the same, or the envelope
  // wouldn't start afresh.
  EXPECT_EQ(f.Writes(), (W{{0xB0, 0x09}, {0xB0, 0x29}}));
  // The key-off and the key-on land on different chip samples.
  const auto& w = f.host.OplWrites();
  // Dividing the clock by 24 gives the number of the chip sample. Were both writes in one sample,
  // the chip would see the key as held throughout.
  EXPECT_GT(w[1].clock / 24, w[0].clock / 24);
}

TEST(ReleaseNote, KeysOffAndOnAReleasedChannelTouchesNoPort) {
  ReplayFixture f;
  replay::KeyOnNote(f.t, 3, 13);
  f.Clear();
  replay::ReleaseNote(f.t, 3);
  EXPECT_EQ(f.Writes(), (W{{0xB3, 0x0D}}));
  // A port access takes machine time, so an unchanged clock shows that the second release did no
  // port work at all, not just that no write was recorded.
  const auto clock = f.machine.Clock();
  replay::ReleaseNote(f.t, 3);
  EXPECT_EQ(f.machine.Clock(), clock);
  EXPECT_EQ(f.Writes().size(), 1u);
}

TEST(SetFrequency, KeepsTheChannelsKeyStateAndIgnoresTheWordsKeyBit) {
  ReplayFixture f;
  // The table word has its key bit set, but the channel is silent, so B2 gets 0Dh and not 2Dh.
  // Below it is the other way round: 0A81h has no key bit and the sounding channel keeps its own,
  // giving 2Ah.
  replay::SetFrequency(f.t, 2, replay::NoteTable[13]);
  EXPECT_EQ(f.Writes(), (W{{0xA2, 0x57}, {0xB2, 0x0D}}));
  replay::KeyOnNote(f.t, 2, 13);
  f.Clear();
  replay::SetFrequency(f.t, 2, 0x0A81);
  EXPECT_EQ(f.Writes(), (W{{0xA2, 0x81}, {0xB2, 0x2A}}));
}

// Amounts are in F-number steps. The expected pair is the whole result, after any carry or borrow.
struct SlideCase {
  const char* name;
  bool up;
  int block, fnumber, amount;
  int expectBlock, expectFnumber;
};

class SlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideTest, MovesTheFNumberAndCarriesOrBorrowsAtTheirPoints) {
  const SlideCase c = GetParam();
  ReplayFixture f;
  const auto start = static_cast<uint16_t>(0x2000 | (c.block << 10) | c.fnumber);
  // The start word goes in through OplWrite so that the shadow holds it, as a slide starts from
  // the channel's current registers and not from an argument.
  replay::OplWrite(f.t, 0xA5, static_cast<uint8_t>(start & 0xFF));
  replay::OplWrite(f.t, 0xB5, static_cast<uint8_t>(start >> 8));
  const uint16_t w = c.up ? replay::SlideUp(f.t, 5, static_cast<uint8_t>(c.amount))
                          : replay::SlideDown(f.t, 5, static_cast<uint8_t>(c.amount));
  EXPECT_EQ(replay::FrequencyBlock(w), c.expectBlock);
  EXPECT_EQ(replay::FrequencyNumber(w), c.expectFnumber);
  EXPECT_EQ(w & 0x2000, 0x2000) << "the key-on bit stays";
  EXPECT_EQ(f.Word(5), w) << "the registers hold the result";
}

// Reaching 647 halves the F-number and raises the block, which keeps the pitch nearly the same:
// 650 in block 2 becomes 325 in block 3. Reaching 343 does the reverse: 340 in block 4 becomes 680
// in block 3. Where there is no block to move to, the slide is dropped whole and the old pitch
// stays.
INSTANTIATE_TEST_SUITE_P(
    Slides, SlideTest,
    ::testing::Values(SlideCase{"UpWithinBlock", true, 2, 400, 10, 2, 410},
                      SlideCase{"UpCarries", true, 2, 640, 10, 3, 325},
                      SlideCase{"UpReaching647Carries", true, 2, 640, 7, 3, 323},
                      SlideCase{"UpIn646DoesNot", true, 2, 640, 6, 2, 646},
                      SlideCase{"UpAtBlock7Stays", true, 7, 640, 10, 7, 640},
                      SlideCase{"DownWithinBlock", false, 4, 400, 10, 4, 390},
                      SlideCase{"DownBorrows", false, 4, 400, 60, 3, 680},
                      SlideCase{"DownReaching343Borrows", false, 4, 350, 7, 3, 686},
                      SlideCase{"DownTo344DoesNot", false, 4, 350, 6, 4, 344},
                      SlideCase{"DownAtBlock0Stays", false, 0, 350, 10, 0, 350},
                      // An amount above the F-number stops at 0 before the borrow.
                      SlideCase{"DownPastZeroClampsThenBorrows", false, 3, 100, 200, 2, 0},
                      SlideCase{"DownPastZeroInBlock0Stays", false, 0, 100, 200, 0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SilenceVoice, CutsTheChannelAndLeavesTheCarrierLevel) {
  ReplayFixture f;
  replay::LoadInstrument(f.t, song::Instrument{{0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0x85, 0x06}}, 7, 2);
  replay::KeyOnNote(f.t, 7, 20);
  f.Clear();
  replay::SilenceVoice(f.t, 7);
  // Channel 7: modulator slot 11h, carrier 14h.
  EXPECT_EQ(f.Writes(), (W{{0x71, 0xFF}, {0x74, 0xFF}, {0x91, 0xFF}, {0x94, 0xFF}, {0xB7, 0x20}, {0x51, 0xBF},
                           {0xB7, 0x00}}));
  EXPECT_EQ(f.Shadow(0x54), 0x06);
  EXPECT_EQ(f.t.replay.ChannelInstrument[7], 0);
  EXPECT_EQ(f.t.replay.ModulatorLevel[7], 0x05);
}

TEST(SilenceAllVoices, SilencesChannels0To8InOrder) {
  ReplayFixture f;
  replay::SilenceAllVoices(f.t);
  std::vector<int> keyOffChannels;
  for (const auto& [reg, value] : f.Writes()) {
    // Silencing also writes 20h to the same register, so just the closing zero counts as the
    // key-off.
    if (reg >= 0xB0 && reg <= 0xB8 && value == 0x00) keyOffChannels.push_back(reg - 0xB0);
  }
  EXPECT_EQ(keyOffChannels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PlayNote, FeedsTheSpectrumFromTheLoadedInstrumentsStoredLevels) {
  ReplayFixture f;
  f.t.song.InstrumentNumber(3) = song::Instrument{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0 | 10, 0x40 | 21}};
  replay::LoadInstrument(f.t, 1, 3);
  f.t.replay.CarrierLevel[1] = 63;  // a volume effect since: the stored levels count
  replay::PlayNote(f.t, 1, 5);
  // The key-scale bits are left out: levels 10 and 21 average to 15 in whole numbers, which gives
  // 49. Both levels at 0 give the full 64, and no instrument gives 1, the same as two levels of
  // 63.
  EXPECT_EQ(f.t.replay.NoteHit[5], 64 - (10 + 21) / 2);
  f.t.song.InstrumentNumber(4) = song::Instrument{};
  replay::LoadInstrument(f.t, 1, 4);
  replay::PlayNote(f.t, 1, 6);
  EXPECT_EQ(f.t.replay.NoteHit[6], 64);
  // No instrument since the channel was silenced: the lowest bar.
  replay::SilenceVoice(f.t, 2);
  replay::PlayNote(f.t, 2, 7);
  EXPECT_EQ(f.t.replay.NoteHit[7], 1);
}

TEST(SetVoiceLevels, KeepsTheKeyScaleBitsInTheRegisters) {
  ReplayFixture f;
  replay::LoadInstrument(f.t, song::Instrument{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80 | 5, 0x40 | 6}}, 0, 2);
  f.Clear();
  // FFh comes down to 63, so it can't spill into the key-scale bits: 80h with 63 is BFh, and 40h
  // with 20 is 54h. The remembered levels hold the bare numbers.
  replay::SetVoiceLevels(f.t, 0, 0xFF, 20);
  EXPECT_EQ(f.Writes(), (W{{0x40, 0xBF}, {0x43, 0x54}}));
  EXPECT_EQ(f.t.replay.ModulatorLevel[0], 63);
  EXPECT_EQ(f.t.replay.CarrierLevel[0], 20);
}

}  // namespace
}  // namespace fennick
