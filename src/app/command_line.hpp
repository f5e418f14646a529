#pragma once

#include <ostream>
#include <span>
#include <string>

#include "app/stream_report.hpp"
#include "options/help_text.hpp"
#include "options/program_arguments.hpp"

namespace morvane::app {

// What the option table made of the arguments.
using options::ProgramArguments;

// `morvane [OPTIONS] [FILE...]`, read by the option table (option_table.hpp):
// "--" ends the options, and "-" or any argument not beginning with "-" is a
// FILE. --help and --version act where they stand, after the options before
// them were checked. A bad value, an unknown option and options that make no
// sense together are usage errors.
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
