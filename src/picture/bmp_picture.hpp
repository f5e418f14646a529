#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_read.hpp"

namespace morvane::picture {

// Reads a Windows or OS/2 bitmap of any size: 1, 2, 4, 8, 16, 24 or 32 bits a
// pixel; the headers of 12 (OS/2 1), 40, 52, 56, 64 (OS/2 2), 108 (V4) and
// 124 (V5) bytes; colour tables of any length up to 2^bits; bit fields with
// or without alpha; RLE8 and RLE4; rows bottom-up or (a negative height)
// top-down. Every offset and size in the header is checked against the
// bytes, which may come from anyone. Transparent pixels are laid over black.
// This reader serves the colour and monochrome conversions of any picture;
// the default conversion keeps its own check (bitmap_source).
PictureRead ReadBmpPicture(std::span<const std::uint8_t> file);

}  // namespace morvane::picture
