// The manual page and the shell completions against the command line: every option each
// command's --help lists is in the manual and in both completions, so neither falls behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "commands/command_line.h"

namespace fennick {
namespace {

// The macro must be a string literal for this joining to compile; the data folder is reached as
// the examples folder's neighbour.
const std::string kData = FENNICK_EXAMPLES_DIR "/../data";

// A file that can't be opened gives an empty string, which makes the checks below fail.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the command in this process and picks the long options from its captured stdout; the set
// drops repeats.
std::set<std::string> OptionsInHelp(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStdout();
  commands::RunCommandLine(args);
  const std::string help = ::testing::internal::GetCapturedStdout();
  std::set<std::string> options;
  // Takes two hyphens, a small letter, then small letters and hyphens: "--buffer-ms" matches
  // whole, and a one-hyphen option such as "-h" is passed over.
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  return options;
}

// "--buffer-ms" as roff writes it: \-\-buffer\-ms.
std::string Roff(const std::string& option) {
  std::string out;
  for (char c : option) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(Manual, EveryOptionOfEveryCommandIsInTheManualAndTheCompletions) {
  const std::string page = ReadAll(kData + "/fennick.1.in");
  const std::string bash = ReadAll(kData + "/completions/fennick.bash");
  const std::string zsh = ReadAll(kData + "/completions/_fennick");
  ASSERT_FALSE(page.empty());
  for (const std::vector<std::string>& help : std::vector<std::vector<std::string>>{
           {"--help"}, {"render", "--help"}, {"import", "--help"}, {"compress", "--help"}}) {
    const std::set<std::string> options = OptionsInHelp(help);
    // A help text that printed nothing would give an empty set and let the loop below pass
    // unnoticed.
    EXPECT_GE(options.size(), 2u) << help[0];
    for (const std::string& option : options) {
      // The manual holds the option with its hyphens escaped, the completions hold it as typed.
      EXPECT_NE(page.find(Roff(option)), std::string::npos) << option << " is not in the manual";
      EXPECT_NE(bash.find(option), std::string::npos) << option << " is not in the bash completion";
      EXPECT_NE(zsh.find(option), std::string::npos) << option << " is not in the zsh completion";
    }
  }
  for (const char* command : {"render", "import", "compress"}) {
    EXPECT_NE(page.find(std::string(".SS ") + command), std::string::npos) << command;
    EXPECT_NE(bash.find(command), std::string::npos) << command;
    EXPECT_NE(zsh.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace fennick
