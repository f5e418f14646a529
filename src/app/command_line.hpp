#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_conversion.hpp"
#include "app/stream_report.hpp"

namespace morvane::app {

// The usage text that --help prints.
std::string UsageText();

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
  ConversionOptions conversion;
  bool quiet = false;
  std::vector<std::string> files;
  // For a usage error: what stderr is told, whole lines.
  std::string usage_error;
};

// `morvane [OPTIONS] [FILE...]`. Options: --attributes[=BYTE] (decimal or 0x
// hex, 0 to 255), --tap, --tap-name=TEXT (or --tap-name TEXT; implies --tap),
// --zx0[=classic], --include=LANGUAGE (asm or c; or --include LANGUAGE),
// --to-png, --screens, --quiet, --help, --version; "--" ends the options,
// and "-" or any argument not beginning with "-" is a FILE. --help and
// --version act where they stand, after the options before them were
// checked. A bad value, an unknown option and options that make no sense
// together are usage errors.
ProgramArguments ParseArguments(std::span<const std::string> args);

// The command line, with the arguments parsed: each FILE is converted on its
// own into NAME.scr beside it (and NAME.tap with --tap, the build's files
// with --zx0 and --include) by the rules of the interactive run, its
// progress written to `out` as plain lines and its failures to `err` as
// "morvane: PATH: MESSAGE"; a rejected file neither pauses nor stops the
// run. The "File : " line shows FILE as it was given and the "Saving : "
// lines the paths of the new files, so that files from several directories
// can be told apart. With --to-png the FILEs are screen
// files turned into pictures. Arguments without a FILE are a usage error
// here: main starts the interactive program for them. Returns 0 when every
// FILE was converted and --help or --version were written, 1 when any FILE
// was rejected, refused or failed or standard output could not be written,
// 2 for a usage error.
int RunCommandLine(const ProgramArguments& arguments, std::ostream& out,
                   std::ostream& err);

}  // namespace morvane::app
