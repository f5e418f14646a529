#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_read.hpp"

namespace morvane::picture {

enum class PictureFormat { kUnknown, kBmp, kPng, kGif, kJpeg };

// The format the file's first bytes (its signature) name, whatever the
// file is called: a JPEG named x.png is read as the JPEG it is.
PictureFormat PictureFormatOf(std::span<const std::uint8_t> file);

// The picture in a file's bytes, by the reader of its format, or why it
// cannot be read. `wanted` is the size the picture will be used at (the
// screen's, for a conversion), which lets a large JPEG decode at a reduced
// scale; 0 x 0 asks for the full size.
PictureRead ReadPictureFile(std::span<const std::uint8_t> file,
                            WantedSize wanted);

}  // namespace morvane::picture
