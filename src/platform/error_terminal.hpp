#pragma once

namespace morvane::platform {

// What the command line's progress line needs to know of the streams.
struct ErrorTerminal {
  bool error_is_terminal = false;   // standard error is a terminal
  bool output_is_terminal = false;  // and standard output
  bool dumb = true;                 // TERM is unset, empty or "dumb"
};
ErrorTerminal DescribeErrorTerminal();

// The columns of the terminal on standard error, asked now (it may have
// been resized); 0 when it cannot tell.
int ErrorTerminalColumns();

}  // namespace morvane::platform
