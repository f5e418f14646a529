/*
 * Checks the conversions between date parts, the packed 32-bit date and time, and time_t. Packing
 * and unpacking are first compared with bit patterns written out by hand. The time_t tests then
 * read their results back through UnpackDateTime, so they rely on the earlier ones holding. A
 * TimeZone is set up before each time_t conversion, because the expected parts hold only in that
 * zone.
 */
#include "platform/date_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "support/time_zone.hpp"

namespace morvane::platform {
// How a failed comparison shows the parts.
static void PrintTo(const DateTimeParts& p, std::ostream* out) {
  *out << p.day << "." << p.month << "." << p.year << " " << p.hour << ":"
       << p.minute << ":" << p.second;
}

namespace {

using testing::TimeZone;

TEST(PackDateTime, PutsEachPartInItsBits) {
  // The year counts from 1980 and the seconds are halved: 2000 is stored as 20, and 6 seconds as
  // 3. All the seconds here are even, so unpacking gives back exactly the same parts.
  const struct {
    DateTimeParts parts;
    PackedDateTime packed;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 0}, (1u << 21) | (1u << 16)},
      {{2000, 4, 3, 9, 5, 6},
       (20u << 25) | (4u << 21) | (3u << 16) | (9u << 11) | (5u << 5) | 3u},
      {{2107, 12, 31, 23, 59, 58},
       (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) |
           29u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackDateTime(c.parts), c.packed)
        << ::testing::PrintToString(c.parts);
    EXPECT_EQ(UnpackDateTime(c.packed), c.parts) << std::hex << c.packed;
  }
}

TEST(PackDateTime, KeepsSecondsInTwoSecondSteps) {
  // Halving drops the odd second: 59 is stored as 29 and comes back as 58.
  EXPECT_EQ(UnpackDateTime(PackDateTime({2001, 11, 15, 10, 30, 59})),
            (DateTimeParts{2001, 11, 15, 10, 30, 58}));
  EXPECT_EQ(UnpackDateTime(PackDateTime({2001, 11, 15, 10, 30, 1})),
            (DateTimeParts{2001, 11, 15, 10, 30, 0}));
}

TEST(UnpackDateTime, ReadsEveryFieldToItsFullWidth) {
  // All bits set: the largest value of each field, as a damaged time shows.
  EXPECT_EQ(UnpackDateTime(0xFFFFFFFF),
            (DateTimeParts{2107, 15, 31, 31, 63, 62}));
  // Only the year has an offset, so a zero month and day stay 0, which is no real date.
  EXPECT_EQ(UnpackDateTime(0), (DateTimeParts{1980, 0, 0, 0, 0, 0}));
}

TEST(PackedFromTime, UsesLocalTime) {
  const std::time_t april_3_2000_09_05_07_utc = 954752707;
  {
    TimeZone zone("UTC0");
    EXPECT_EQ(UnpackDateTime(PackedFromTime(april_3_2000_09_05_07_utc)),
              (DateTimeParts{2000, 4, 3, 9, 5, 6}));
  }
  {
    // Two hours east of Greenwich (POSIX counts the offset westwards).
    TimeZone zone("EET-2");
    EXPECT_EQ(UnpackDateTime(PackedFromTime(april_3_2000_09_05_07_utc)),
              (DateTimeParts{2000, 4, 3, 11, 5, 6}));
  }
}

TEST(PackedFromTime, ClampsToTheRangeOfThePackedYear) {
  TimeZone zone("UTC0");
  const DateTimeParts earliest{1980, 1, 1, 0, 0, 0};
  // Clamping gives 23:58:58, a minute before the last time that can be packed: 4354819199 still
  // gives 23:59:58, and one second later the result steps back to this value.
  const DateTimeParts latest{2107, 12, 31, 23, 58, 58};
  const struct {
    std::time_t time;
    DateTimeParts parts;
  } cases[] = {
      {0, earliest},             // 1.1 1970
      {-86400 * 365, earliest},  // 1969
      {315532799, earliest},     // 31.12 1979 23:59:59
      {315532802, {1980, 1, 1, 0, 0, 2}},
      {4354819199, {2107, 12, 31, 23, 59, 58}},
      {4354819200, latest},  // 1.1 2108
      {7271164800, latest},  // 2200
      {std::numeric_limits<std::time_t>::max(), latest},
      {std::numeric_limits<std::time_t>::min(), earliest},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnpackDateTime(PackedFromTime(c.time)), c.parts)
        << "time " << c.time;
  }
}

}  // namespace
}  // namespace morvane::platform
