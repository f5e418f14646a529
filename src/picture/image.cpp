/*
 * Tests a picture's size against the shared limits, answering or throwing.
 */
#include "picture/image.hpp"

#include <stdexcept>

namespace morvane::picture {

bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  // The side limits come first, so the 64-bit product stays below 2.5 billion.
  return width >= 1 && height >= 1 && width <= kMaxPictureSide &&
         height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

void CheckPictureSize(int width, int height) {
  if (!PictureSizeAllowed(width, height)) {
    throw std::length_error("picture size out of range");
  }
}

}  // namespace morvane::picture
