#pragma once

#include "app/stream_report.hpp"
#include "convert/conversion_options.hpp"

namespace morvane::app {

// The status of a start with no terminal to run on (standard input or
// output not a terminal, or a terminal type without a description): that
// of a usage error, as nothing was done.
inline constexpr int kExitNoTerminal = kExitUsage;

// The full-screen program: lists, lets the user choose, converts with
// `options`, and asks whether to quit. Returns the exit status.
int RunInteractive(const convert::ConversionOptions& options = {});

}  // namespace morvane::app
