#include "preview/flash_timing.hpp"

#include <gtest/gtest.h>

namespace morvane::preview {
namespace {

using std::chrono::milliseconds;
using TimePoint = FlashTiming::TimePoint;

// A clock of the test's own: a start far from zero, moved by hand.
constexpr TimePoint kStart = TimePoint{} + std::chrono::hours(5);

TEST(FlashTimingTest, StoppedItAsksForNoTimeAndNeverSwaps) {
  FlashTiming flash;
  EXPECT_FALSE(flash.Running());
  EXPECT_EQ(flash.MillisecondsToNextSwap(kStart), -1);
  EXPECT_FALSE(flash.Swapped(kStart + milliseconds(400)));
  flash.Start(kStart);
  flash.Stop();
  EXPECT_EQ(flash.MillisecondsToNextSwap(kStart + milliseconds(100)), -1);
  EXPECT_FALSE(flash.Swapped(kStart + milliseconds(400)));
}

// Every 320 ms from the start, the first half first, and each wait asked
// for ends at or after the next swap, never before.
TEST(FlashTimingTest, SwapsEvery320MillisecondsFromItsStart) {
  struct Case {
    std::chrono::microseconds since_start;
    bool swapped;
    int wait;
  };
  const Case kCases[] = {
      {milliseconds(0), false, 320},
      {milliseconds(1), false, 319},
      {std::chrono::microseconds(319'500), false, 1},
      {milliseconds(320), true, 320},
      {milliseconds(639), true, 1},
      {milliseconds(640), false, 320},
      {milliseconds(1000), true, 280},
      {milliseconds(320 * 1001), true, 320},
  };
  FlashTiming flash;
  flash.Start(kStart);
  for (const Case& c : kCases) {
    const TimePoint now = kStart + c.since_start;
    SCOPED_TRACE(c.since_start.count());
    EXPECT_EQ(flash.Swapped(now), c.swapped);
    EXPECT_EQ(flash.MillisecondsToNextSwap(now), c.wait);
    // Waiting that long lands in the other half.
    EXPECT_NE(flash.Swapped(now + milliseconds(c.wait)), c.swapped);
  }
  // A clock read before the start counts as the start.
  EXPECT_FALSE(flash.Swapped(kStart - milliseconds(500)));
  EXPECT_EQ(flash.MillisecondsToNextSwap(kStart - milliseconds(500)), 320);
}

TEST(FlashTimingTest, ARestartBeginsWithTheFirstHalfAgain) {
  FlashTiming flash;
  flash.Start(kStart);
  const TimePoint later = kStart + milliseconds(400);
  EXPECT_TRUE(flash.Swapped(later));
  flash.Start(later);
  EXPECT_FALSE(flash.Swapped(later));
  EXPECT_EQ(flash.MillisecondsToNextSwap(later), 320);
}

}  // namespace
}  // namespace morvane::preview
