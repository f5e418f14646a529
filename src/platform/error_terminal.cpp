/*
 * Queries TERM and the standard descriptors afresh on each call, caching nothing.
 */
#include "platform/error_terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace morvane::platform {

ErrorTerminal DescribeErrorTerminal() {
  const char* term = std::getenv("TERM");
  // A string_view must not be built from null.
  const std::string_view name = term == nullptr ? "" : term;
  return {.error_is_terminal = isatty(STDERR_FILENO) == 1,
          .output_is_terminal = isatty(STDOUT_FILENO) == 1,
          .dumb = name.empty() || name == "dumb"};
}

int ErrorTerminalColumns() {
  winsize size{};
  // Fails when standard error is a pipe or regular file.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace morvane::platform
