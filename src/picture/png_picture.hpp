#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_read.hpp"

namespace morvane::picture {

// Reads a PNG file's bytes through libpng (loaded when the first is read):
// every colour type and depth, a palette with transparency, 16 bits,
// interlaced. The samples are taken as sRGB (a 16-bit file without gamma
// information too); transparent pixels are laid over black in linear
// light. The size in the header is tested before libpng sees the file.
PictureRead ReadPngPicture(std::span<const std::uint8_t> file);

}  // namespace morvane::picture
