#include "app/png_image.hpp"

#include <png.h>

#include <cstring>

#include "platform/shared_library.hpp"
#include "spectrum/attribute.hpp"

namespace morvane::app {
namespace {

#define MORVANE_PNG_TEXT(x) #x
#define MORVANE_PNG_NUMBER(x) MORVANE_PNG_TEXT(x)
// The soname of the libpng whose header this is built against.
constexpr const char* kLibraryName = "libpng" MORVANE_PNG_NUMBER(
    PNG_LIBPNG_VER_DLLNUM) ".so." MORVANE_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);
#undef MORVANE_PNG_NUMBER
#undef MORVANE_PNG_TEXT

// libpng is loaded when the first picture is encoded, not at every start:
// only the picture conversion uses it, and loading it with zlib and libm
// would cost every start of the list about 6 % of the time to its first
// frame. Once loaded it stays, like a library the program was linked with.
struct PngLibrary {
  platform::SharedLibrary library{kLibraryName};
  decltype(&png_image_write_to_memory) write_to_memory =
      reinterpret_cast<decltype(write_to_memory)>(
          library.Find("png_image_write_to_memory"));
  decltype(&png_image_free) free_image =
      reinterpret_cast<decltype(free_image)>(library.Find("png_image_free"));

  // Why the picture cannot be made, or empty when it can.
  std::string Problem() const {
    if (!library.Loaded()) return library.Error();
    if (write_to_memory == nullptr || free_image == nullptr) {
      return std::string(kLibraryName) +
             " lacks the simplified write interface";
    }
    return {};
  }
};

const PngLibrary& Png() {
  static const PngLibrary png;
  return png;
}

}  // namespace

EncodedPng EncodeScreenPng(const spectrum::ScreenPicture& picture) {
  using spectrum::kSpectrumColours;
  const PngLibrary& png = Png();
  if (std::string problem = png.Problem(); !problem.empty()) {
    return {{}, std::move(problem)};
  }
  // libpng's simplified interface keeps its error handling (setjmp and
  // longjmp) inside the library and answers with a return value, so no jump
  // crosses C++ frames.
  const std::array<spectrum::Rgb, kSpectrumColours> palette =
      spectrum::SpectrumPalette();
  std::array<std::uint8_t, kSpectrumColours * 3> colour_map;
  for (std::size_t i = 0; i < kSpectrumColours; ++i) {
    colour_map[i * 3] = palette[i].r;
    colour_map[i * 3 + 1] = palette[i].g;
    colour_map[i * 3 + 2] = palette[i].b;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = spectrum::kScreenWidth;
  image.height = spectrum::kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kSpectrumColours;

  EncodedPng result;
  png_alloc_size_t size = 0;
  if (png.write_to_memory(&image, nullptr, &size, 0, picture.data(), 0,
                          colour_map.data()) != 0) {
    result.bytes.resize(size);
    if (png.write_to_memory(&image, result.bytes.data(), &size, 0,
                            picture.data(), 0, colour_map.data()) != 0) {
      result.bytes.resize(size);
      return result;
    }
  }
  result.bytes.clear();
  result.error = image.message;
  png.free_image(&image);
  return result;
}

}  // namespace morvane::app
