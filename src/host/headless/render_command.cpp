// The render command (not available yet).
#include "host/headless/render_command.h"

#include <cstdio>

namespace fennick::shell {

int RunRenderCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "fennick render: not available in this build\n");
  return 1;
}

}  // namespace fennick::shell
