#pragma once

#include <string>
#include <string_view>

#include "screen_picture.hpp"

namespace morvane::screenshot {

// The picture as a standalone SVG image: one 10 x 20 unit box per cell, the
// backgrounds as rectangles, the characters as text in a monospace font.
// The frame and column lines (─ │ ═ ║ ╔ ╗ ╚ ╝) and the arrows (► ◄) are
// drawn as lines and triangles, so they join up whatever font shows the
// image. `title` becomes the image's accessible title.
std::string PictureToSvg(const ScreenPicture& picture, std::string_view title);

}  // namespace morvane::screenshot
