#include "app/png_image.hpp"

#include <png.h>

#include <cstring>

namespace morvane::app {

EncodedPng EncodeScreenPng(const ScreenPicture& picture) {
  // libpng's simplified interface keeps its error handling (setjmp and
  // longjmp) inside the library and answers with a return value, so no jump
  // crosses C++ frames.
  const std::array<Rgb, kSpectrumColours> palette = SpectrumPalette();
  std::array<std::uint8_t, kSpectrumColours * 3> colour_map;
  for (std::size_t i = 0; i < kSpectrumColours; ++i) {
    colour_map[i * 3] = palette[i].red;
    colour_map[i * 3 + 1] = palette[i].green;
    colour_map[i * 3 + 2] = palette[i].blue;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kSpectrumColours;

  EncodedPng result;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.data(), 0,
                                colour_map.data()) != 0) {
    result.bytes.resize(size);
    if (png_image_write_to_memory(&image, result.bytes.data(), &size, 0,
                                  picture.data(), 0, colour_map.data()) != 0) {
      result.bytes.resize(size);
      return result;
    }
  }
  result.bytes.clear();
  result.error = image.message;
  png_image_free(&image);
  return result;
}

}  // namespace morvane::app
