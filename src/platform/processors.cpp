/*
 * Asks the scheduler first and the system's online count second, falling back to 1.
 */
#include "platform/processors.hpp"

#include <sched.h>
#include <unistd.h>

namespace morvane::platform {

int ProcessorsAvailable() {
#ifdef __linux__
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
#endif
  // Linux gets here too when the kernel's mask is wider than cpu_set_t and the call fails.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace morvane::platform
