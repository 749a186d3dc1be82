// The command line's options for playing in: the note keys' layout from --keys or FENNICK_KEYS
// (the option wins), and a MIDI port that is not there refused before the terminal is taken.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "commands/command_line.h"
#include "support/run_command.h"

namespace fennick {
namespace {

using Outcome = testing::CommandOutcome;
using testing::RunFennick;

// FENNICK_KEYS set for the life of the object.
class KeysVariable {
 public:
  explicit KeysVariable(const char* value) { setenv("FENNICK_KEYS", value, 1); }
  ~KeysVariable() { unsetenv("FENNICK_KEYS"); }
};

// A port no MIDI system has: the tracker stops at it, before the terminal, with or without MIDI
// ports on the machine.
const std::string kNoPort = "no-such-port-7f3a";

TEST(PlayingOptions, ALayoutThatIsNotOneIsRefusedFromTheOptionAndFromTheEnvironment) {
  Outcome o = RunFennick({"--keys", "dvorak"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "fennick: --keys: takes qwertz or qwerty, not \"dvorak\"\ntry fennick --help\n");

  KeysVariable keys("dvorak");
  o = RunFennick({"--midi", kNoPort});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "fennick: FENNICK_KEYS: takes qwertz or qwerty, not \"dvorak\"\n");
  // The option wins: the environment is not looked at, and the run goes on to the MIDI port.
  o = RunFennick({"--keys", "qwerty", "--midi", kNoPort});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err.rfind("fennick: --midi: no MIDI input port \"" + kNoPort + "\"", 0), 0u) << o.err;
}

TEST(PlayingOptions, ListMidiListsThePortsOrSaysThereAreNone) {
  const Outcome o = RunFennick({"--list-midi"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(o.out.back(), '\n');
  if (o.out != "no MIDI input ports\n") {
    EXPECT_EQ(o.out.rfind(" 0  ", 0), 0u) << "one numbered line per port: " << o.out;
  }
}

}  // namespace
}  // namespace fennick
