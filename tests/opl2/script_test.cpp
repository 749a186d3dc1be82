// The script format, its write timing, rendering through the chip, and the WAV files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "opl2/chip.h"
#include "opl2/script.h"
#include "opl2/wav.h"

namespace {

TEST(Opl2Script, ParsesWritesPositionsAndComments) {
  const char* text =
      "# header comment\n"
      "w 01 20\n"
      "\n"
      "s 2\n"
      "w B0 32   # key on\r\n"
      "  s 0\n"
      "w bd 3f\n"
      "s 10 # trailing\n"
      "w a 5\n";
  opl2::Script script;
  std::string error;
  ASSERT_TRUE(opl2::ParseScript(text, script, error)) << error;
  ASSERT_EQ(script.writes.size(), 4u);
  // Waits add up: "s 2" moves the position from 0 to 2, "s 0" leaves it there, so two writes share
  // position 2, and "s 10" brings it to 12. Numbers after w are hex in either case, and one digit
  // is enough: "a 5" is 0x0A, 0x05.
  const opl2::ScriptWrite expected[] = {{0, 0x01, 0x20}, {2, 0xB0, 0x32}, {2, 0xBD, 0x3F}, {12, 0x0A, 0x05}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(script.writes[i].position, expected[i].position) << i;
    EXPECT_EQ(script.writes[i].reg, expected[i].reg) << i;
    EXPECT_EQ(script.writes[i].value, expected[i].value) << i;
  }
  // The length is the sum of the waits, 2 + 0 + 10; a write after the last wait adds nothing to
  // it.
  EXPECT_EQ(script.totalSamples, 12u);
}

// Messages are compared whole, so their wording is part of the contract. Lines count from 1, and a
// missing operand is quoted as ''.
TEST(Opl2Script, RejectsBadLinesNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"w 01 20\nx 1\n", "line 2: unknown command 'x'"},
      {"w 123 00\n", "line 1: bad register '123'"},
      {"w 20\n", "line 1: bad value ''"},
      {"w 20 G0\n", "line 1: bad value 'G0'"},
      {"w 20 00 11\n", "line 1: unexpected text after write"},
      {"s\n", "line 1: bad sample count ''"},
      {"s 2\ns -1\n", "line 2: bad sample count '-1'"},
      {"s 12x\n", "line 1: bad sample count '12x'"},
  };
  for (auto [text, message] : cases) {
    opl2::Script script;
    std::string error;
    EXPECT_FALSE(opl2::ParseScript(text, script, error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

TEST(Opl2Script, DataStrobeTimingByRegisterKind) {
  // Registers below 0x20 and BD strobe at clock 8 of the sample, the others at clock 4.
  const std::pair<uint8_t, uint64_t> cases[] = {{0x01, 8}, {0x04, 8}, {0x08, 8}, {0x1F, 8}, {0xBD, 8},
                                                {0x20, 4}, {0xA0, 4}, {0xB8, 4}, {0xC0, 4}, {0xF5, 4}};
  // Position 10 at 72 clocks per sample gives the base of 720.
  for (auto [reg, offset] : cases) EXPECT_EQ(opl2::ScriptWriteClock({10, reg, 0}), 720 + offset) << int(reg);
}

TEST(Opl2Script, RendersExactlyTheScriptLengthAndIgnoresWritesAfterIt) {
  opl2::Script a, b;
  std::string error;
  // Four waits of 2 plus 3000 make the 3008 samples expected below.
  const std::string notes = "w 23 21\ns 2\nw 63 F0\ns 2\nw 83 0F\ns 2\nw A0 44\ns 2\nw B0 32\ns 3000\n";
  ASSERT_TRUE(opl2::ParseScript(notes, a, error));
  // B0 12 drops the key-on bit (0x20) at position 3008, just past the last rendered sample.
  ASSERT_TRUE(opl2::ParseScript(notes + "w B0 12\n", b, error));
  opl2::Chip chipA, chipB;
  std::vector<int16_t> outA, outB;
  opl2::RenderScript(a, chipA, outA);
  opl2::RenderScript(b, chipB, outB);
  EXPECT_EQ(outA.size(), 3008u);
  EXPECT_EQ(outA, outB);
  // The note must still sound at the end, or two silent buffers would pass the comparison.
  EXPECT_NE(outA.back(), 0);
}

TEST(Opl2Wav, WritesAndReadsSixteenBitMono) {
  const std::string path = (std::filesystem::temp_directory_path() / "opl2_wav_test.wav").string();
  // Covers both 16-bit limits and the sign; 1234 is 0x04D2, so swapped bytes would show.
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  ASSERT_TRUE(opl2::WriteWav(path, samples));
  std::vector<int16_t> back;
  std::string error;
  ASSERT_TRUE(opl2::ReadWav(path, back, error)) << error;
  EXPECT_EQ(back, samples);
  // A 44-byte header and two bytes per sample: 44 + 12 = 56.
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 2 * samples.size());
  std::filesystem::remove(path);
  EXPECT_FALSE(opl2::WriteWav("/nonexistent-dir/x.wav", samples));
  EXPECT_FALSE(opl2::ReadWav("/nonexistent-dir/x.wav", back, error));
}

}  // namespace
