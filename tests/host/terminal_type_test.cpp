// Terminal types that cannot show the screen are refused with one line saying what is needed.
#include "host/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace fennick::host {
namespace {

// `name` becomes the suffix of the test's name, so it must be unique in the list and made of
// letters, digits or underscores.
struct TypeCase {
  const char* name;
  const char* type;
  const char* problem;  // a part of the reason; null when the type is usable
};

class TerminalTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypeTest, RefusesWhatCannotMoveTheCursor) {
  const TypeCase& c = GetParam();
  std::optional<std::string> problem = TerminalTypeProblem(c.type);
  if (c.problem == nullptr) {
    // The message dereferences the optional; gtest evaluates it only when the expectation fails,
    // which is when a reason is present.
    EXPECT_FALSE(problem) << *problem;
    return;
  }
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
  EXPECT_NE(problem->find("; Fennick needs a terminal that can move the cursor (such as TERM=xterm-256color)"), std::string::npos) << *problem;
  // The reason quotes the type, so its control bytes have to be replaced: ESC ]2;x BEL comes out
  // as ?]2;x?.
  EXPECT_EQ(problem->find_first_of("\n\r\x1b"), std::string::npos) << "one plain line";
}

INSTANTIATE_TEST_SUITE_P(
    Types, TerminalTypeTest,
    ::testing::Values(
        TypeCase{"Empty", "", "TERM is not set"},
        TypeCase{"Dumb", "dumb", "TERM=dumb has no cursor addressing"},
        TypeCase{"Unknown", "no-such-terminal-type", "TERM=no-such-terminal-type is unknown here"},
        TypeCase{"NameWithControlsShownSafely", "\x1b]2;x\x07", "TERM=?]2;x? is unknown here"},
        TypeCase{"Xterm256", "xterm-256color", nullptr},
        TypeCase{"LinuxConsole", "linux", nullptr},
        TypeCase{"Vt100", "vt100", nullptr}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST(TerminalType, UnsetTermIsRefused) {
  const char* saved = std::getenv("TERM");
  // Copied before the variable is removed, since unsetenv may invalidate the pointer getenv
  // returned.
  std::string value = saved ? saved : "";
  unsetenv("TERM");
  std::optional<std::string> problem = TerminalTypeProblem();
  // Put back before the first ASSERT, which returns from the test when it fails. A TERM that was
  // unset at the start stays unset.
  if (saved) setenv("TERM", value.c_str(), 1);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("TERM is not set"), std::string::npos) << *problem;
}

}  // namespace
}  // namespace fennick::host
