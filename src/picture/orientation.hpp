#pragma once

#include <cstdint>
#include <span>

#include "picture/image.hpp"

namespace morvane::picture {

// How a stored picture is turned to stand upright, as the EXIF (TIFF)
// orientation tag numbers it: 1 as stored, 2 mirrored left to right, 3
// turned half round, 4 mirrored top to bottom, 5 mirrored along the
// diagonal, 6 turned a quarter clockwise, 7 mirrored along the other
// diagonal, 8 turned a quarter anticlockwise.
using Orientation = int;
inline constexpr Orientation kUpright = 1;

// Whether the orientation swaps the picture's width and height (5 to 8).
inline bool SwapsSides(Orientation orientation) {
  return orientation >= 5 && orientation <= 8;
}

// The orientation a JPEG file's Exif segment (APP1) gives, found before the
// first scan; kUpright when it has none, or a value outside 1 to 8. Every
// offset is checked against the bytes.
Orientation JpegExifOrientation(std::span<const std::uint8_t> jpeg);

// The stored picture turned upright.
Picture Oriented(Picture stored, Orientation orientation);

}  // namespace morvane::picture
