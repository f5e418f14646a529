// Fuzzes the JPEG reader (libjpeg-turbo behind Morvane's error handling,
// scale choice and EXIF orientation): arbitrary bytes as a file's whole
// content, read at the screen's size and, when that is small, whole.

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/jpeg_picture.hpp"
#include "picture_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane;
  const std::span<const std::uint8_t> file(data, size);
  const picture::PictureRead read = picture::ReadJpegPicture(file, {256, 192});
  fuzz::CheckRead(read);
  // A picture this small was read at its full size already, or was
  // reduced from one at most 64 times larger.
  if (read.Read() &&
      static_cast<std::int64_t>(read.picture.pixels().size()) * 64 <=
          fuzz::kMostFuzzedPixels) {
    const picture::PictureRead whole = picture::ReadJpegPicture(file, {});
    fuzz::CheckRead(whole);
    fuzz::Require(whole.Read(), "a file read reduced also reads whole");
  }
  return 0;
}
