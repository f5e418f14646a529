#pragma once

#include <cstdint>
#include <string>

#include "platform/date_time.hpp"

namespace morvane::selector {

// Width of the size column and of the date column, and of the time column.
inline constexpr std::size_t kSizeColumnWidth = 10;
inline constexpr std::size_t kDateColumnWidth = 10;
inline constexpr std::size_t kTimeColumnWidth = 6;

// The size column of a file: the size in decimal, right-aligned in 10
// characters ("      6206"). A size whose decimal text would not fit in 10
// characters (10,000,000,000 bytes and more) is shown in whole KiB, MiB, ...
// with a unit letter ("  9765625K"), rounded down, so the column never widens
// and no digit is ever cut off.
std::string FormatSize(std::int64_t size);

// The date column: day.month year without leading zeros, right-aligned in 10
// characters ("  3.4 2000").
std::string FormatDate(platform::PackedDateTime packed);

// The time column: hour.minute, the minute in two digits, right-aligned in 6
// characters ("  9.05"). Seconds are not shown.
std::string FormatTime(platform::PackedDateTime packed);

}  // namespace morvane::selector
