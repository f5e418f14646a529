#pragma once

#include <span>

#include "options/option_rows.hpp"

namespace morvane::options {

// Morvane's options, one row each: how each is given, what it sets, what it
// needs and cannot go with, and its --help text. A new option is a row here
// and the setting its effect fills.
std::span<const OptionRow> MorvaneOptions();

}  // namespace morvane::options
