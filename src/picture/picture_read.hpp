#pragma once

#include <cstdint>
#include <string>

#include "picture/image.hpp"

namespace morvane::picture {

// A picture read from the bytes of a file, or the reason it could not be,
// a short text for the user ("truncated PNG"). Exactly one of the two is
// set.
struct PictureRead {
  Picture picture;
  std::string reason;

  bool Read() const { return reason.empty(); }
};

inline PictureRead Refused(std::string reason) {
  return {Picture(), std::move(reason)};
}

// The refusal of a picture whose header gives a size PictureSizeAllowed
// refuses: "too large: W x H".
inline PictureRead TooLarge(std::int64_t width, std::int64_t height) {
  return Refused("too large: " + std::to_string(width) + " x " +
                 std::to_string(height));
}

// The smallest size in pixels at which the caller will use a picture. A
// reader that can decode at a reduced scale (JPEG) does so while both sides
// stay at least twice this; 0 x 0 asks for the full size.
struct WantedSize {
  int width = 0;
  int height = 0;
};

}  // namespace morvane::picture
