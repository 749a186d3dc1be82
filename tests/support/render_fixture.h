// A test of `fennick render` run as its command line: a folder of its own for each test, removed
// afterwards, and the command's standard error kept for the test to read.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_line.h"

namespace fennick::testing {

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's names hold a '/': one folder, not a folder in a folder.
    std::string name = std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = std::filesystem::path(::testing::TempDir()) / ("fennick_" + name);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // `fennick render ARGS`: its exit code; what it said on stderr is in `err`.
  int Render(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    ::testing::internal::CaptureStderr();
    const int code = commands::RunCommandLine(args);
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }

  std::filesystem::path dir;
  std::string err;
};

}  // namespace fennick::testing
