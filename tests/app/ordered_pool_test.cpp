// The pool of a batch's workers: results in order, no more items ahead than
// its window, and an exit signal seen while it waits for a worker.
#include "convert/ordered_pool.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/signals.hpp"

namespace morvane::convert {
namespace {

// Work of uneven cost, so that the workers finish out of order.
std::uint64_t Busy(std::size_t item) {
  std::uint64_t value = item;
  for (std::size_t i = 0; i < (item % 7) * 20000; ++i) {
    value = value * 6364136223846793005u + 1442695040888963407u;
  }
  return value;
}

TEST(OrderedPoolTest, GivesTheResultsInOrderAndNeverRunsPastItsWindow) {
  constexpr std::size_t kItems = 300, kWorkers = 4;
  std::atomic<std::size_t> taken{0};
  std::atomic<std::size_t> past_window{0};
  OrderedPool<std::size_t> pool(kItems, kWorkers, [&](std::size_t item) {
    // The pool counts an item taken just before this test does.
    if (item > taken.load() + kWorkers) past_window.fetch_add(1);
    Busy(item);
    return item;
  });
  ASSERT_TRUE(pool.Running());
  for (std::size_t i = 0; i < kItems; ++i) {
    EXPECT_EQ(pool.Next(), i);
    taken.store(i + 1);
  }
  EXPECT_EQ(past_window.load(), 0u);
}

// Fault a pool that waits on a condition alone has: a signal does not wake
// it, and it waits for a worker that, the signal come, starts nothing.
TEST(OrderedPoolTest, AnExitSignalEndsTheWaitForAWorker) {
  platform::InstallSignalHandlers();
  platform::ResetSignalState();
  std::atomic<bool> released{false};
  {
    OrderedPool<int> pool(3, 2, [&](std::size_t item) {
      if (item == 0) {
        // Sent to the process: the workers block it, the waiting thread
        // takes it.
        kill(getpid(), SIGUSR1);
        return 0;
      }
      released.wait(false);
      return static_cast<int>(item);
    });
    // Lets the blocked workers end before the pool joins them.
    struct Release {
      std::atomic<bool>& released;
      ~Release() {
        released.store(true);
        released.notify_all();
      }
    } release{released};
    int exit_status = 0;
    try {
      pool.Next();
      pool.Next();
    } catch (const platform::ExitRequested& exit) {
      exit_status = exit.exit_status();
    }
    EXPECT_EQ(exit_status, 128 + SIGUSR1);
  }
  platform::ResetSignalState();
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Fault: the wait woke for every handled signal and, with a resize the
// command line never takes still pending, woke again at once: the waiting
// thread spun for as long as the worker worked.
TEST(OrderedPoolTest, APendingResizeLeavesTheWaitBlocked) {
  platform::InstallSignalHandlers();
  platform::ResetSignalState();
  std::atomic<double> worked{0};
  double waited = 0;
  {
    OrderedPool<int> pool(1, 1, [&](std::size_t) {
      kill(getpid(), SIGWINCH);
      const double start = ThreadSeconds();
      std::uint64_t sum = 0;
      for (std::size_t i = 0; ThreadSeconds() - start < 0.2; ++i) {
        sum += Busy(i);
      }
      worked.store(ThreadSeconds() - start);
      return static_cast<int>(sum & 1);
    });
    const double start = ThreadSeconds();
    pool.Next();
    waited = ThreadSeconds() - start;
  }
  EXPECT_LT(waited, worked.load() / 4)
      << "the waiting thread used " << waited << " s of processor time";
  platform::ResetSignalState();
}

}  // namespace
}  // namespace morvane::convert
