#pragma once

// Runs the Debian tools that tests check Morvane's files with.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace morvane::testing {

inline bool ToolInstalled(const std::string& tool) {
  return std::system(("command -v '" + tool + "' >/dev/null 2>&1").c_str()) ==
         0;
}

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the tool did not end normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command line (its arguments quoted by the caller).
inline ToolRun RunTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    run.output.append(buffer.data(), got);
  }
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// The name that runs ImageMagick's convert, "" when it is not installed:
// its own names first, for a `convert` on PATH may be another program.
inline std::string ImageMagickConvert() {
  for (const char* name : {"convert-im6.q16", "magick"}) {
    if (ToolInstalled(name)) return name;
  }
  const ToolRun run = RunTool("convert -version");
  if (run.status == 0 && run.output.rfind("Version: ImageMagick", 0) == 0) {
    return "convert";
  }
  return "";
}

// A path in single quotes for the shell (the temporary directories tests use
// hold no quote).
inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace morvane::testing
