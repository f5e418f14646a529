#include "platform/processors.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include "support/child_process.hpp"

namespace morvane::platform {
namespace {

// The processors a process may use are those of its affinity mask, as
// taskset or a container sets it, not all the machine's.
TEST(ProcessorsTest, AreThoseOfTheAffinityMask) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  EXPECT_EQ(ProcessorsAvailable(), CPU_COUNT(&mask));
  const int status = testing::RunInChild([&mask] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &mask)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (sched_setaffinity(0, sizeof one, &one) != 0) return 2;
    return ProcessorsAvailable() == 1 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::platform
