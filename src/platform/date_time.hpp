#pragma once

#include <cstdint>
#include <ctime>

namespace morvane::platform {

// Bits 0-4 seconds / 2, 5-10 minute, 11-15 hour, 16-20 day, 21-24 month,
// 25-31 year - 1980.
using PackedDateTime = std::uint32_t;

struct DateTimeParts {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const DateTimeParts&) const = default;
};

DateTimeParts UnpackDateTime(PackedDateTime packed);
PackedDateTime PackDateTime(const DateTimeParts& parts);

// A modification time in local time; before 1980 it becomes 1.1 1980 0:00:00,
// after 2107 it becomes 31.12 2107 23:58:58.
PackedDateTime PackedFromTime(std::time_t time);

}  // namespace morvane::platform
