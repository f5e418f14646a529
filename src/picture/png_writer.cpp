/*
 * Encodes palette indices as a PNG in memory. The palette is flattened to bytes, then libpng is
 * called twice on one image description: first to learn the size, then to fill a buffer. Any
 * failure gives empty bytes and an error text.
 */
#include "picture/png_writer.hpp"

#include <cstring>

#include "picture/png_library.hpp"

namespace morvane::picture {

EncodedPng EncodePalettePng(int width, int height, std::span<const Rgb> palette,
                            std::span<const std::uint8_t> indices) {
  const PngLibrary& png = Png();
  if (std::string problem = png.WriteProblem(); !problem.empty()) {
    return {{}, std::move(problem)};
  }
  // libpng's simplified interface keeps its error handling (setjmp and
  // longjmp) inside the library and answers with a return value, so no jump
  // crosses C++ frames.
  std::vector<std::uint8_t> colour_map(palette.size() * 3);
  // Three bytes an entry, red first: entry 2 fills bytes 6 to 8.
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colour_map[i * 3] = palette[i].r;
    colour_map[i * 3 + 1] = palette[i].g;
    colour_map[i * 3 + 2] = palette[i].b;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());

  EncodedPng result;
  png_alloc_size_t size = 0;
  // A null buffer only asks for the size. The row stride of 0 means rows without gaps, so
  // `indices` must hold width * height bytes.
  if (png.write_to_memory(&image, nullptr, &size, 0, indices.data(), 0,
                          colour_map.data()) != 0) {
    result.bytes.resize(size);
    if (png.write_to_memory(&image, result.bytes.data(), &size, 0,
                            indices.data(), 0, colour_map.data()) != 0) {
      result.bytes.resize(size);
      return result;
    }
  }
  // The second call may fail after the buffer was sized, hence the clearing.
  result.bytes.clear();
  result.error = image.message;
  png.free_image(&image);
  return result;
}

}  // namespace morvane::picture
