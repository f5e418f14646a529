#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_read.hpp"

namespace morvane::picture {

// Reads a JPEG file through libjpeg-turbo (loaded when the first is read):
// baseline, progressive and arithmetic-coded, colour or greyscale; CMYK
// and YCCK are refused. A picture larger than twice `wanted` is decoded at
// the smallest of libjpeg's scales (1/8 to 8/8) that keeps it at least
// twice `wanted` on both sides, so a photograph of many megapixels takes a
// few megabytes. The EXIF orientation is applied: the picture comes back
// upright. A truncated or corrupt file is refused, not shown half grey.
PictureRead ReadJpegPicture(std::span<const std::uint8_t> file,
                            WantedSize wanted);

// The scale (n for n/8) the reader decodes a `width` x `height` picture at
// for `wanted`.
int JpegScaleEighths(std::int64_t width, std::int64_t height,
                     WantedSize wanted);

}  // namespace morvane::picture
