// What the host says of the sound reaches the user: the output in use on the title screen's free
// row, the sound lost and back on the message line at the next key, without waiting for one.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "support/harness.h"

namespace fennick {
namespace {

using testing::Harness;
namespace key = platform::key;

TEST(SoundNotice, TheTitleScreenSaysWhichOutputIsInUse) {
  Harness h;
  shell::StartOptions options;
  options.outputLine = "Output: no sound (no sound server answered)";
  h.Boot(options);
  const std::string row = h.Row(10);
  EXPECT_NE(row.find("Output: no sound (no sound server answered)"), std::string::npos) << row;
  h.Key(key::kEnter).Run();
}

TEST(SoundNotice, LostAndBackAreSaidOnTheMessageLineWithoutWaiting) {
  Harness h;
  h.BootAndRun();
  const std::string row5 = h.Row(5);
  h.host.AddNotice("Sound lost: the device went away; playing on silently");
  const int bells = h.host.Bells();
  h.Ext(key::kDown).Run();  // any key lets the program look
  EXPECT_EQ(h.Text(4, 1, 53), "Sound lost: the device went away; playing on silently");
  EXPECT_EQ(h.host.Bells(), bells + 1);
  EXPECT_EQ(h.Row(5), row5);
  // Nothing waits for a key: the next one works as always and the next notice replaces the line.
  h.host.AddNotice("Sound back: PulseAudio");
  h.Ext(key::kUp).Run();
  EXPECT_EQ(h.tracker.editor.CursorRow, 0);
  EXPECT_EQ(h.Text(4, 1, 22), "Sound back: PulseAudio");
  EXPECT_EQ(h.Text(4, 23, 60), std::string(38, ' '));
}

}  // namespace
}  // namespace fennick
