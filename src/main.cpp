// The program's entry: the command line decides what runs.
#include <string>
#include <vector>

#include "commands/command_line.h"

int main(int argc, char** argv) {
  return fennick::commands::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
