#include "convert/bitmap_conversion.hpp"

#include <algorithm>

#include "spectrum/bitmap_source.hpp"
#include "spectrum/screen_conversion.hpp"

namespace morvane::convert {
namespace {

// The size test: one whole 6206-byte record, 6206 to 12411 bytes.
bool LengthCanBeAccepted(std::uint64_t length) {
  return spectrum::SourceRecordCount(length) == 1;
}

}  // namespace

SourceReading BitmapToScreen::Reading(const SourceFile&) const {
  // Header offsets may point past byte 6206, so everything an accepted
  // source can hold is read.
  return {spectrum::kLongestAcceptedSource, LengthCanBeAccepted};
}

std::variant<spectrum::AttributedScreen, Rejection> BitmapToScreen::Make(
    const SourceFile&, std::uint64_t length,
    std::span<const std::uint8_t> bytes) const {
  if (!LengthCanBeAccepted(length)) {
    return FailedSourceCheck{spectrum::SourceRecordCount(length)};
  }
  // Judged by the bytes actually read: a file that shrank since its length
  // was taken is rejected with the count of what it holds.
  spectrum::SourceImage source_image;
  const spectrum::SourceCheck check =
      spectrum::PrepareSource(bytes, source_image);
  if (!check.Accepted()) return FailedSourceCheck{check.record_count};

  spectrum::AttributedScreen screen;
  spectrum::ConvertScreen(source_image, screen.display);
  std::fill(screen.attributes.begin(), screen.attributes.end(),
            attribute_.byte());
  return screen;
}

}  // namespace morvane::convert
