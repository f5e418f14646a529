#include "selector/column_format.hpp"

#include <string_view>

namespace morvane::selector {
namespace {

std::string PadFront(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string FormatSize(std::int64_t size) {
  std::string text = std::to_string(size);
  if (text.size() <= kSizeColumnWidth)
    return PadFront(std::move(text), kSizeColumnWidth);

  // Cutting digits off would show a wrong size; a coarser unit keeps the
  // column's width and tells the truth. int64 needs at most the T step.
  constexpr std::string_view kUnits = "KMGTPE";
  std::int64_t scaled = size;
  for (char unit : kUnits) {
    scaled /= 1024;
    text = std::to_string(scaled) + unit;
    if (text.size() <= kSizeColumnWidth) break;
  }
  return PadFront(std::move(text), kSizeColumnWidth);
}

std::string FormatDate(platform::PackedDateTime packed) {
  const platform::DateTimeParts parts = platform::UnpackDateTime(packed);
  return PadFront(std::to_string(parts.day) + "." +
                      std::to_string(parts.month) + " " +
                      std::to_string(parts.year),
                  kDateColumnWidth);
}

std::string FormatTime(platform::PackedDateTime packed) {
  const platform::DateTimeParts parts = platform::UnpackDateTime(packed);
  std::string minute = std::to_string(parts.minute);
  if (minute.size() < 2) minute.insert(0, "0");
  return PadFront(std::to_string(parts.hour) + "." + minute, kTimeColumnWidth);
}

}  // namespace morvane::selector
