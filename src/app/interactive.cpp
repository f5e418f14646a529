#include "app/interactive.hpp"

#include "platform/standard_streams.hpp"

namespace morvane::app {

int RunInteractive() {
  platform::WriteStandardOutput(
      "morvane: the interactive file selector is not available yet; give "
      "FILE arguments to convert (see morvane --help).\n");
  return 0;
}

}  // namespace morvane::app
