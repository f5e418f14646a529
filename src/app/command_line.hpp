#pragma once

#include <ostream>
#include <span>
#include <string>

namespace morvane::app {

// Exit statuses of the command-line conversion.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitNotAllConverted = 1;
inline constexpr int kExitUsage = 2;

// The usage text that --help prints.
std::string UsageText();

// `morvane [--quiet] [--attributes] [--] FILE...`, `--help`, `--version`.
// `args` are the arguments after the program name, at least one. Each FILE
// is converted on its own into NAME.scr beside it by the rules of the
// interactive run, its progress written to `out` as plain lines and its
// failures to `err` as "morvane: PATH: MESSAGE"; a rejected file neither
// pauses nor stops the run. The "File : " line shows FILE as it was given
// and the "Saving : " line the path of the new file, so that files from
// several directories can be told apart. Returns 0 when every FILE was
// converted, 1 when any was rejected, refused or failed, 2 for a usage
// error.
int RunCommandLine(std::span<const std::string> args, std::ostream& out,
                   std::ostream& err);

}  // namespace morvane::app
