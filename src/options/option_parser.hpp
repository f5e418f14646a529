#pragma once

#include <span>
#include <string>
#include <string_view>

#include "options/option_rows.hpp"
#include "options/program_arguments.hpp"

namespace morvane::options {

// A usage error of old, with a pointer to the help: whole lines.
std::string UsageErrorWithHint(std::string_view message);

// The arguments after the program name, read by `table`: "--NAME",
// "--NAME=VALUE", "--NAME VALUE" for a required value, "-X" for a short
// name; "-" and any argument not beginning with "-" are FILEs, and so is
// every argument after an option whose effect ends the options. A bad
// value, an option that cannot go with one given before it and an unknown
// option stop the reading with their usage error; after the last argument
// each row in force has its rules checked, in the table's order: first
// what it cannot go with, then what it needs, then its need of a FILE.
ProgramArguments ParseOptions(std::span<const OptionRow> table,
                              std::span<const std::string> args);

}  // namespace morvane::options
