// Spectrum bars and voice switches.
#include <gtest/gtest.h>

#include "replay/note_spectrum.h"
#include "replay/voice.h"
#include "replay_fixture.h"

namespace fennick {
namespace {

using testing::ReplayFixture;

// Turns the four cells from BarCharacters into a readable string, top row first. A byte other than
// blank, 220 or 219 becomes '?', so a wrong character shows up in the failure text.
std::string Bar(uint8_t level) {
  uint8_t cells[4];
  replay::BarCharacters(level, cells);
  std::string s;
  for (uint8_t c : cells) s += c == ' ' ? '.' : c == 220 ? 'h' : c == 219 ? '#' : '?';
  return s;
}

TEST(Spectrum, BarHeightsInSixteenthsOfARow) {
  // Each of the four rows holds 16 levels and fills from the bottom: a remainder of 1 to 8 gives a
  // half block, 9 to 15 a full one. Level 40 is 2 * 16 + 8, so two full rows under a half: ".h##".
  const struct {
    uint8_t level;
    const char* bar;  // top row first: . blank, h lower half block, # full block
  } cases[] = {{64, "####"}, {48, ".###"}, {40, ".h##"}, {9, "...#"}, {8, "...h"},
               {1, "...h"}, {0, "...."}, {16, "...#"}, {17, "..h#"}, {63, "####"}};
  for (const auto& c : cases) EXPECT_EQ(Bar(c.level), c.bar) << int(c.level);
}

// Reads the bar back from screen rows 0 to 3 at column 43 + note, so note 36 lands in column 79,
// the last of an 80-column row.
std::string ScreenBar(const ReplayFixture& f, int note) {
  std::string s;
  for (int row = 0; row < 4; ++row) {
    const uint8_t c = f.machine.Video().Get(row, 43 + note).character;
    s += c == ' ' ? '.' : c == 220 ? 'h' : c == 219 ? '#' : '?';
  }
  return s;
}

TEST(Spectrum, ALoudNoteRisesToAFullBarAndFallsOneStepPerUpdate) {
  ReplayFixture f;
  f.t.song.InstrumentNumber(2) = song::Instrument{};  // levels 0 and 0: the loudest
  replay::LoadInstrument(f.t, 0, 2);
  replay::PlayNote(f.t, 0, 36);
  EXPECT_EQ(f.t.replay.NoteHit[36], 64);
  f.machine.Video().PutAttribute(0, 79, 0x0C);
  // The first update raises the bar to the hit level of 64 without lowering it, so the three
  // updates in the loop below give 63, 62 and 61.
  replay::UpdateSpectrum(f.t);
  EXPECT_EQ(ScreenBar(f, 36), "####");
  EXPECT_EQ(f.machine.Video().Get(0, 79).attribute, 0x0C) << "character bytes only";
  std::vector<int> levels;
  for (int i = 0; i < 3; ++i) {
    replay::UpdateSpectrum(f.t);
    levels.push_back(f.t.replay.BarLevel[36]);
  }
  EXPECT_EQ(levels, (std::vector<int>{63, 62, 61}));
  // 61 more updates take the level from 61 to exactly 0.
  for (int i = 0; i < 61; ++i) replay::UpdateSpectrum(f.t);
  EXPECT_EQ(f.t.replay.BarLevel[36], 0);
  EXPECT_EQ(ScreenBar(f, 36), "....");
  EXPECT_EQ(ScreenBar(f, 1), "....");
}

TEST(VoiceSwitch, AltOneMutesChannel0AtOnceAndAgainBringsItBack) {
  ReplayFixture f;
  replay::LoadInstrument(f.t, 0, 1);
  // A sounding note gives the mute something to silence: register 0xB0 must then drop to 0.
  replay::KeyOnNote(f.t, 0, 10);
  replay::ToggleVoice(f.t, 0);
  EXPECT_EQ(f.t.replay.ChannelEnabled[0], 0);
  EXPECT_EQ(f.Shadow(0xB0), 0) << "silenced at once";
  const auto& video = f.machine.Video();
  std::string text;
  for (int c = 8; c <= 11; ++c) {
    text += static_cast<char>(video.Get(5, c).character);
    EXPECT_EQ(video.Get(5, c).attribute, 8);
  }
  EXPECT_EQ(text, "Off ");

  // Loading while the voice is off would leave a remembered instrument number; switching back on
  // must end with 0 there.
  replay::LoadInstrument(f.t, 0, 1);
  replay::ToggleVoice(f.t, 0);
  EXPECT_EQ(f.t.replay.ChannelEnabled[0], 1);
  EXPECT_EQ(f.t.replay.ChannelInstrument[0], 0) << "the next instrument number loads again";
  EXPECT_EQ(video.Get(5, 8).character, 'O');
  EXPECT_EQ(video.Get(5, 9).character, 'n');
  EXPECT_EQ(video.Get(5, 10).character, ' ');
  // "On" is shorter than "Off", so the fourth cell gets the double line character 205 back.
  EXPECT_EQ(video.Get(5, 11).character, 205);
  EXPECT_EQ(video.Get(5, 8).attribute, 7);
}

TEST(VoiceSwitch, AltNineDrawsAtColumns73To76) {
  ReplayFixture f;
  replay::ToggleVoice(f.t, 8);
  std::string text;
  // Columns here count from 0, so 72 to 75 are the 73 to 76 of the test name. Voices sit 8 columns
  // apart from column 8: 8 + 8 * 8 = 72.
  for (int c = 72; c <= 75; ++c) text += static_cast<char>(f.machine.Video().Get(5, c).character);
  EXPECT_EQ(text, "Off ");
  EXPECT_EQ(f.t.replay.ChannelEnabled[8], 0);
}

}  // namespace
}  // namespace fennick
