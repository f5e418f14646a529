/*
 * Spaces out the redraws of a running batch: a call sooner than kShowEvery after the last shown
 * frame draws nothing.
 */
#include "app/list_batch.hpp"

#include <utility>

namespace morvane::app {

// now_ must stay declared before last_shown_, whose initializer already calls it.
ListBatch::ListBatch(std::function<Clock::time_point()> now)
    : now_(std::move(now)), last_shown_(now_()) {}

void ListBatch::ShowIfDue(text::Console& console) {
  const Clock::time_point now = now_();
  if (now - last_shown_ < kShowEvery) return;
  console.Present();
  last_shown_ = now;
}

}  // namespace morvane::app
