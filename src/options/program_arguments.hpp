#pragma once

#include <string>
#include <vector>

#include "convert/conversion_options.hpp"

namespace morvane::options {

// What the arguments after the program name ask for.
struct ProgramArguments {
  enum class Action {
    kConvert,      // FILE... into screen files
    kToPng,        // --to-png FILE...: screen files into pictures
    kInteractive,  // no FILE: the full-screen program
    kHelp,
    kVersion,
    kUsageError,
  };
  Action action = Action::kInteractive;
  convert::ConversionOptions conversion;
  bool quiet = false;
  // --summary: the batch's counts on standard error at its end.
  bool summary = false;
  // How many files a batch converts at once; 0: one for each processor.
  int jobs = 0;
  // --progress, --no-progress: the progress line on or off; --progress=auto:
  // as the streams are. Off unless asked for, so that a batch's standard
  // error stays what it has always been.
  enum class Progress { kAuto, kOn, kOff } progress = Progress::kOff;
  std::vector<std::string> files;
  // For a usage error: what stderr is told, whole lines.
  std::string usage_error;
};

}  // namespace morvane::options
