#pragma once

namespace morvane::app {

// The full-screen program: lists, lets the user choose, converts, and asks
// whether to quit. Returns the exit status.
int RunInteractive();

}  // namespace morvane::app
