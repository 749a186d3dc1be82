// Reading a script file for the command-line tools.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "opl2/script.h"

namespace opl_render {

// On failure `error` includes the path, whether opening or parsing failed, so the tools print it
// as is.
inline bool LoadScript(const std::string& path, opl2::Script& script, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  // An empty file sets failbit on `text`, but str() still gives the parser an empty string.
  text << in.rdbuf();
  if (!opl2::ParseScript(text.str(), script, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace opl_render
