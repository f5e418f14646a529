#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/signals.hpp"
#include "platform/wake_up.hpp"

namespace morvane::convert {

// Runs `work(0)`, `work(1)`, ... `work(count - 1)` on worker threads and
// hands the results back in that order, to one thread that takes them with
// Next. At most `workers` items are in the pool at once, being worked on or
// done and waiting to be taken, so the memory they hold stays bounded however
// many there are. `work` must not throw: what fails is in its result. The
// workers leave every signal to the taking thread; when an exit signal
// arrives, no new item is started.
template <typename Result>
class OrderedPool {
 public:
  using Work = std::function<Result(std::size_t)>;

  OrderedPool(std::size_t count, std::size_t workers, Work work)
      : count_(count),
        window_(workers),
        work_(std::move(work)),
        slots_(workers) {
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back(
            [this](const std::stop_token& stop) { RunWorker(stop); });
      } catch (const std::system_error&) {
        // Fewer threads, when the system gives no more, do the same work.
        break;
      }
    }
  }

  // Stops the workers; each ends the item it is working on first.
  ~OrderedPool() {
    for (std::jthread& thread : threads_) thread.request_stop();
    changed_.notify_all();
  }

  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // Whether any worker runs: without one, nothing would ever be done.
  bool Running() const { return !threads_.empty(); }

  // The next item's result, waited for. Throws platform::ExitRequested when
  // an exit signal comes meanwhile.
  Result Next() {
    for (;;) {
      wake_up_.Drain();
      {
        std::unique_lock lock(mutex_);
        std::optional<Result>& slot = slots_[taken_ % window_];
        if (slot) {
          Result result = std::move(*slot);
          slot.reset();
          ++taken_;
          lock.unlock();
          changed_.notify_all();
          return result;
        }
      }
      wake_up_.WaitForNoticeOrExitSignal();
      platform::ThrowIfExitRequested();
    }
  }

 private:
  void RunWorker(const std::stop_token& stop) {
    platform::BlockHandledSignalsInThisThread();
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [this] {
              return started_ < count_ && started_ < taken_ + window_;
            })) {
          return;
        }
        item = started_++;
      }
      if (platform::PendingExitSignal() != 0) return;
      Result result = work_(item);
      {
        const std::lock_guard lock(mutex_);
        slots_[item % window_] = std::move(result);
      }
      wake_up_.Notify();
    }
  }

  const std::size_t count_;
  const std::size_t window_;
  const Work work_;
  platform::WakeUp wake_up_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  // The results not yet taken, item i in slot i % window_.
  std::vector<std::optional<Result>> slots_;
  std::size_t started_ = 0;
  std::size_t taken_ = 0;
  // Last, so that the threads stop and are joined before the rest goes.
  std::vector<std::jthread> threads_;
};

}  // namespace morvane::convert
