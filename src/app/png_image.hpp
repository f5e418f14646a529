#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spectrum/screen_picture.hpp"

namespace morvane::app {

// A picture encoded as a PNG file, or why it could not be.
struct EncodedPng {
  std::vector<std::uint8_t> bytes;  // empty on failure
  std::string error;
};

// The picture as an 8-bit paletted PNG with the Spectrum's sixteen colours.
EncodedPng EncodeScreenPng(const spectrum::ScreenPicture& picture);

}  // namespace morvane::app
