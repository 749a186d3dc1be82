// Loading a module by name (not available yet).
#include "shell/module_load.h"

#include "shell/tracker.h"

namespace fennick::shell {

bool LoadModuleFile(Tracker&, const std::string& path, std::string& error) {
  error = path + ": song files cannot be read yet";
  return false;
}

}  // namespace fennick::shell
