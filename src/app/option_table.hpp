#pragma once

#include <span>

#include "app/option_rows.hpp"

namespace morvane::app {

// Morvane's options, one row each: how each is given, what it sets, what it
// needs and cannot go with, and its --help text. A new option is a row here
// and the setting its effect fills.
std::span<const OptionRow> MorvaneOptions();

}  // namespace morvane::app
