/*
 * Encodes a screen picture as a paletted PNG in memory through libpng's simplified interface. The
 * library is checked first, then the palette is laid out, and the encoder is called twice: once
 * for the size, once for the bytes.
 */
#include "app/png_image.hpp"

#include <cstring>

#include "app/png_library.hpp"
#include "spectrum/attribute.hpp"

namespace morvane::app {

EncodedPng EncodeScreenPng(const spectrum::ScreenPicture& picture) {
  using spectrum::kSpectrumColours;
  const PngLibrary& png = Png();
  if (std::string problem = png.WriteProblem(); !problem.empty()) {
    return {{}, std::move(problem)};
  }
  // libpng's simplified interface keeps its error handling (setjmp and
  // longjmp) inside the library and answers with a return value, so no jump
  // crosses C++ frames.
  const std::array<spectrum::Rgb, kSpectrumColours> palette =
      spectrum::SpectrumPalette();
  std::array<std::uint8_t, kSpectrumColours * 3> colour_map;
  for (std::size_t i = 0; i < kSpectrumColours; ++i) {
    // Three bytes for each colour in the order R, G, B: colour 2 fills bytes 6 to 8.
    colour_map[i * 3] = palette[i].r;
    colour_map[i * 3 + 1] = palette[i].g;
    colour_map[i * 3 + 2] = palette[i].b;
  }

  png_image image;
  // libpng needs the structure zeroed, its opaque pointer above all, before the fields are set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = spectrum::kScreenWidth;
  image.height = spectrum::kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kSpectrumColours;

  EncodedPng result;
  png_alloc_size_t size = 0;
  // With a null buffer the call only stores the needed size. The row stride of 0 means rows packed
  // without gaps.
  if (png.write_to_memory(&image, nullptr, &size, 0, picture.data(), 0,
                          colour_map.data()) != 0) {
    result.bytes.resize(size);
    if (png.write_to_memory(&image, result.bytes.data(), &size, 0,
                            picture.data(), 0, colour_map.data()) != 0) {
      // size now holds the count written, so the vector is cut to it.
      result.bytes.resize(size);
      return result;
    }
  }
  // The second call may have failed after the resize, and callers take non-empty bytes for
  // success.
  result.bytes.clear();
  result.error = image.message;
  png.free_image(&image);
  return result;
}

}  // namespace morvane::app
