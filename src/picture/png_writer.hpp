#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/image.hpp"

namespace morvane::picture {

// A picture encoded as a PNG file, or why it could not be.
struct EncodedPng {
  std::vector<std::uint8_t> bytes;  // empty on failure
  std::string error;
};

// An 8-bit paletted PNG of `width` x `height` pixels through libpng
// (loaded when the first is written): `indices` holds a palette index for
// each pixel, rows top to bottom; `palette` has at most 256 colours.
EncodedPng EncodePalettePng(int width, int height, std::span<const Rgb> palette,
                            std::span<const std::uint8_t> indices);

}  // namespace morvane::picture
