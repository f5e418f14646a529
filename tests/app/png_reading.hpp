#pragma once

// Reads the PNG files tests check, with libpng.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace morvane::testing {

// A 256 x 192 picture as RGB triples, rows top first.
struct RgbPixels {
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t at = static_cast<std::size_t>(y * 256 + x) * 3;
    return static_cast<std::uint32_t>(rgb[at]) << 16 |
           static_cast<std::uint32_t>(rgb[at + 1]) << 8 | rgb[at + 2];
  }
};

// The picture of a PNG file, or nothing when libpng cannot read it or it is
// not 256 x 192; `error` says why.
inline std::optional<RgbPixels> ReadPng(const std::string& path,
                                        std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = image.message;
    return std::nullopt;
  }
  if (image.width != 256 || image.height != 192) {
    error = "size " + std::to_string(image.width) + "x" +
            std::to_string(image.height);
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  RgbPixels pixels;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr) ==
      0) {
    error = image.message;
    return std::nullopt;
  }
  return pixels;
}

}  // namespace morvane::testing
