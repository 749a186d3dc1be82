// Reading a script file, and choosing the chip's path, for the command-line tools.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "opl2/chip.h"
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

// OPL2_PATH=scalar or OPL2_PATH=vector in the environment forces the chip's path (the vector one
// where there is one, by default).
inline bool ChoosePath(opl2::Chip& chip, std::string& error) {
  const char* path = std::getenv("OPL2_PATH");
  if (!path || !*path) return true;
  const std::string name = path;
  if (name == "scalar") return chip.SetPath(opl2::Chip::Path::kScalar);
  if (name == "vector" && chip.SetPath(opl2::Chip::Path::kVector)) return true;
  error = name == "vector" ? "OPL2_PATH=vector: no vector path in this build or on this processor"
                           : "OPL2_PATH must be scalar or vector, not '" + name + "'";
  return false;
}

}  // namespace opl_render
