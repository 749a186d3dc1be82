// Whether a terminal type can show the program's screen at all: the screen is drawn cell by cell
// at any position, so the terminal must be able to move its cursor there. Types without that
// (TERM=dumb, an unset TERM, an entry without cursor addressing) are refused before anything is
// sent to the terminal.
#pragma once

#include <optional>
#include <string>

namespace fennick::host {

// Nothing when the terminal type `termName` (null: $TERM) is usable; otherwise one line saying
// what is wrong and what is needed. Reads the terminfo database only.
std::optional<std::string> TerminalTypeProblem(const char* termName = nullptr);

}  // namespace fennick::host
