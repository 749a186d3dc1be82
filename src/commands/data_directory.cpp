// The program's data, found beside its own file.
#include "commands/data_directory.h"

#include <filesystem>
#include <system_error>

namespace fennick::commands {

namespace fs = std::filesystem;

// Finds the data folder from the place of a program file by testing two candidates for
// template.fnk; ../share/fennick is tried first and wins when both have it. DataDirectory feeds it
// the running program's path.
std::string DataDirectoryFor(const std::string& programFile) {
  std::error_code error;
  const fs::path folder = fs::path(programFile).parent_path();
  for (const fs::path& candidate : {folder / ".." / "share" / "fennick", folder / "fennick-examples"}) {
    if (fs::is_regular_file(candidate / "template.fnk", error)) {
      const fs::path canonical = fs::canonical(candidate, error);
      // When canonical fails, the path is only tidied as text.
      return (error ? candidate.lexically_normal() : canonical).string();
    }
  }
  return {};
}

std::string DataDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : DataDirectoryFor(self.string());
}

}  // namespace fennick::commands
