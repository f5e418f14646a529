/*
 * Converts between calendar fields and one 32-bit number with the larger units in higher bits, so
 * in-range values compare in time order; system times are clamped to the years it holds before
 * packing.
 */
#include "platform/date_time.hpp"

namespace morvane::platform {
namespace {

constexpr int kFirstYear = 1980;
// Seven bits of year reach 127 past the first: 1980 + 127 = 2107.
constexpr int kLastYear = 2107;

}  // namespace

DateTimeParts UnpackDateTime(PackedDateTime packed) {
  DateTimeParts parts;
  // Odd seconds are lost: 59 packs as 29 and comes back as 58.
  parts.second = static_cast<int>(packed & 0x1F) * 2;
  parts.minute = static_cast<int>((packed >> 5) & 0x3F);
  parts.hour = static_cast<int>((packed >> 11) & 0x1F);
  parts.day = static_cast<int>((packed >> 16) & 0x1F);
  parts.month = static_cast<int>((packed >> 21) & 0x0F);
  parts.year = static_cast<int>((packed >> 25) & 0x7F) + kFirstYear;
  return parts;
}

PackedDateTime PackDateTime(const DateTimeParts& parts) {
  // The mask protects neighbouring fields but does not clamp: year 1979 gives -1 & 0x7F = 127,
  // read back as 2107.
  const auto field = [](int value, unsigned mask) {
    return static_cast<PackedDateTime>(value) & mask;
  };
  return field(parts.second / 2, 0x1F) | field(parts.minute, 0x3F) << 5 |
         field(parts.hour, 0x1F) << 11 | field(parts.day, 0x1F) << 16 |
         field(parts.month, 0x0F) << 21 |
         field(parts.year - kFirstYear, 0x7F) << 25;
}

PackedDateTime PackedFromTime(std::time_t time) {
  static constexpr DateTimeParts kEarliest{kFirstYear, 1, 1, 0, 0, 0};
  static constexpr DateTimeParts kLatest{kLastYear, 12, 31, 23, 58, 58};
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) {
    // Only a time far outside any calendar fails to convert.
    return PackDateTime(time < 0 ? kEarliest : kLatest);
  }
  const int year = local.tm_year + 1900;
  if (year < kFirstYear) return PackDateTime(kEarliest);
  if (year > kLastYear) return PackDateTime(kLatest);
  // tm_mon counts from 0, the packed month from 1.
  return PackDateTime({year, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec});
}

}  // namespace morvane::platform
