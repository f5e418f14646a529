#include "selector/column_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace morvane::selector {
namespace {

// Packs by the bit layout directly, so these tests also pin the unpacking:
// bits 5-10 minute, 11-15 hour, 16-20 day, 21-24 month, 25-31 year - 1980.
platform::PackedDateTime Packed(int year, int month, int day, int hour,
                                int minute) {
  return static_cast<platform::PackedDateTime>(year - 1980) << 25 |
         static_cast<platform::PackedDateTime>(month) << 21 |
         static_cast<platform::PackedDateTime>(day) << 16 |
         static_cast<platform::PackedDateTime>(hour) << 11 |
         static_cast<platform::PackedDateTime>(minute) << 5;
}

struct SizeCase {
  std::int64_t size;
  std::string text;
};

TEST(FormatSizeTest, RightAlignsInTenCharacters) {
  const SizeCase cases[] = {
      {6206, "      6206"},
      {0, "         0"},
      {2147483647, "2147483647"},
      // Beyond 2 GiB: shown in full, still 10 characters.
      {2147483648, "2147483648"},
      {3221225472, "3221225472"},
      {9999999999, "9999999999"},
      {-1, "        -1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSize(c.size), c.text) << c.size;
  }
}

// Keeping the first 10 digits of an 11-digit size would show a size ten
// times too small; the column switches to a unit instead.
TEST(FormatSizeTest, SizesTooLongForTheColumnUseAUnitAndKeepTheWidth) {
  const SizeCase cases[] = {
      {10000000000, "  9765625K"},
      {99999999999, " 97656249K"},
      {1024LL * 1024 * 1024 * 1024 * 1024, "  1048576G"},
      {std::numeric_limits<std::int64_t>::max(), "  8388607T"},
      {std::numeric_limits<std::int64_t>::min(), " -8388608T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSize(c.size), c.text) << c.size;
    EXPECT_EQ(FormatSize(c.size).size(), kSizeColumnWidth) << c.size;
  }
}

struct DateTimeCase {
  platform::PackedDateTime packed;
  std::string date;
  std::string time;
};

TEST(FormatDateTimeTest, WorkedExamples) {
  const DateTimeCase cases[] = {
      {Packed(2000, 4, 3, 9, 5), "  3.4 2000", "  9.05"},
      {Packed(2000, 12, 31, 23, 59), "31.12 2000", " 23.59"},
      {Packed(1980, 1, 1, 0, 0), "  1.1 1980", "  0.00"},
      {Packed(2001, 11, 15, 10, 30), "15.11 2001", " 10.30"},
      {Packed(2000, 10, 7, 14, 0), " 7.10 2000", " 14.00"},
      {Packed(2107, 12, 31, 23, 58), "31.12 2107", " 23.58"},
      {Packed(2024, 2, 29, 10, 7), " 29.2 2024", " 10.07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDate(c.packed), c.date) << c.packed;
    EXPECT_EQ(FormatTime(c.packed), c.time) << c.packed;
  }
}

TEST(FormatDateTimeTest, SecondsAreNotShown) {
  const platform::PackedDateTime with_seconds = Packed(2000, 4, 3, 9, 5) | 29;
  EXPECT_EQ(FormatTime(with_seconds), "  9.05");
  EXPECT_EQ(FormatDate(with_seconds), "  3.4 2000");
}

// The largest field values the packed form can hold still fit the columns.
TEST(FormatDateTimeTest, LargestFieldsFitTheColumns) {
  const platform::PackedDateTime all_ones = 0xFFFFFFFF;
  EXPECT_EQ(FormatDate(all_ones), "31.15 2107");
  EXPECT_EQ(FormatTime(all_ones), " 31.63");
}

}  // namespace
}  // namespace morvane::selector
