#pragma once

#include "app/conversion_options.hpp"

namespace morvane::app {

// The full-screen program: lists, lets the user choose, converts with
// `options`, and asks whether to quit. Returns the exit status.
int RunInteractive(const ConversionOptions& options = {});

}  // namespace morvane::app
