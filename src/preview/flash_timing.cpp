#include "preview/flash_timing.hpp"

namespace morvane::preview {
namespace {

// The time since the start, none before it (a clock read out of order).
std::chrono::nanoseconds Elapsed(FlashTiming::TimePoint start,
                                 FlashTiming::TimePoint now) {
  return now > start ? now - start : std::chrono::nanoseconds{0};
}

}  // namespace

bool FlashTiming::Swapped(TimePoint now) const {
  if (!running_) return false;
  return Elapsed(start_, now) / kFlashPeriod % 2 == 1;
}

int FlashTiming::MillisecondsToNextSwap(TimePoint now) const {
  if (!running_) return -1;
  const std::chrono::nanoseconds period = kFlashPeriod;
  const std::chrono::nanoseconds left = period - Elapsed(start_, now) % period;
  return static_cast<int>(
      std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace morvane::preview
