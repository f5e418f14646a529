#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_read.hpp"

namespace morvane::picture {

// Reads a GIF file's first frame through giflib (loaded when the first is
// read): its local or the global colour table, its transparent colour
// (laid over black), interlaced or not, placed on the file's canvas. Only
// the first frame is decoded, so an animation costs no more than a still.
PictureRead ReadGifPicture(std::span<const std::uint8_t> file);

}  // namespace morvane::picture
