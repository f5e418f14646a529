#pragma once

// The command line run inside the test process, its streams caught as text.

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace morvane::testing {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline Result RunInProcess(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = app::RunCommandLine(app::ParseArguments(args), out, err);
  return {status, out.str(), err.str()};
}

// The lines as a stream holds them, each ended by a newline.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace morvane::testing
