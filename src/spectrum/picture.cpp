/*
 * Checks a picture's size before allocating its pixels.
 */
#include "spectrum/picture.hpp"

#include <stdexcept>

namespace morvane::spectrum {

bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  // The side limits come first, so the product is at most 49,999 squared, too big for 32 signed
  // bits but not for 64.
  return width >= 1 && height >= 1 && width <= kMaxPictureSide &&
         height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

Picture::Picture(int width, int height) {
  if (!PictureSizeAllowed(width, height)) {
    throw std::length_error("picture size out of range");
  }
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<std::size_t>(width) *
                 static_cast<std::size_t>(height));
}

}  // namespace morvane::spectrum
