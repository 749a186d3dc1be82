// One `fennick ...` command line run in the test's own process, with what it printed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_line.h"

namespace fennick::testing {

struct CommandOutcome {
  int code;
  std::string out, err;
};

inline CommandOutcome RunFennick(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const int code = commands::RunCommandLine(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {code, out, ::testing::internal::GetCapturedStderr()};
}

}  // namespace fennick::testing
