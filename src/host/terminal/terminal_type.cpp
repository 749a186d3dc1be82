// The terminfo look-up behind TerminalTypeProblem.
#include "host/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "text/printable.h"

// term.h defines macros named after capabilities; none is used here.
#undef columns
#undef lines

namespace fennick::host {
namespace {

// The type comes from the environment and goes to standard error: shown safe, and not at any length.
constexpr size_t kMostShownBytes = 64;
constexpr const char* kNeed = "; Fennick needs a terminal that can move the cursor (such as TERM=xterm-256color)";

}  // namespace

std::optional<std::string> TerminalTypeProblem(const char* termName) {
  const char* type = termName ? termName : std::getenv("TERM");
  if (type == nullptr || *type == '\0') return std::string("TERM is not set") + kNeed;

  TERMINAL* previous = cur_term;
  int status = 0;
  // The entry is only read: setupterm sends nothing, and the descriptor is used for nothing but
  // a look at the window size.
  bool found = setupterm(type, STDOUT_FILENO, &status) == OK;
  bool canAddress = false;
  if (found) {
    const char* cup = tigetstr("cup");
    canAddress = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != '\0' &&
                 tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  }
  if (cur_term != previous) {
    del_curterm(cur_term);
    set_curterm(previous);
  }
  if (!found) {
    return "the terminal type TERM=" + text::Printable(type, kMostShownBytes) + " is unknown here (not in the terminfo database)" + kNeed;
  }
  if (!canAddress) {
    return "the terminal type TERM=" + text::Printable(type, kMostShownBytes) + " has no cursor addressing" + kNeed;
  }
  return std::nullopt;
}

}  // namespace fennick::host
