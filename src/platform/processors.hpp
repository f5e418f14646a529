#pragma once

namespace morvane::platform {

// How many processors this process may run on: those of its affinity mask
// (a taskset or a container's limit), not the machine's count; at least 1.
int ProcessorsAvailable();

}  // namespace morvane::platform
