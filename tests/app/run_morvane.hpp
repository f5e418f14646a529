#pragma once

// Runs the built morvane binary with arguments, its standard output and
// standard error caught in files, after an optional set-up in the child (a
// user change, a resource limit).

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace morvane::testing {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline ProgramRun RunMorvane(const std::vector<std::string>& args,
                             const std::function<bool()>& set_up = {}) {
  TempDir capture;
  const std::string out_path = capture.Join("out");
  const std::string err_path = capture.Join("err");
  ProgramRun run;
  run.status = RunInChild([&] {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int null = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || null < 0) return 120;
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (set_up && !set_up()) return 121;
    std::vector<char*> argv;
    std::string program = MORVANE_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    return 122;
  });
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

// For a set-up: loads `library` into the program before everything else. A
// sanitizer's runtime wants to be loaded first; the preloaded library does
// not use it.
inline bool Preload(const char* library) {
  const char* options = getenv("ASAN_OPTIONS");
  const std::string asan_options =
      std::string(options != nullptr ? options : "") +
      ":verify_asan_link_order=0";
  return setenv("LD_PRELOAD", library, 1) == 0 &&
         setenv("ASAN_OPTIONS", asan_options.c_str(), 1) == 0;
}

}  // namespace morvane::testing
