// Song-file commands (not available yet).
#include "shell/module_commands.h"

#include "shell/tracker.h"

namespace fennick::shell {

void SaveModule(Tracker&) {}
void LoadModule(Tracker&) {}
void SaveCompressed(Tracker&) {}
void ImportMod(Tracker&) {}

}  // namespace fennick::shell
