#include "picture/png_picture.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "picture/png_library.hpp"

namespace morvane::picture {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P',  'N',  'G',
                                       '\r', '\n', 0x1A, '\n'};
// The signature, then the first chunk, which must be IHDR: its length (13),
// its type, and the width and height, big-endian.
constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 8;

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// What libpng's message means for the user.
std::string Reason(const char* message) {
  const std::string text = message;
  // The memory reader's words for data that ends early, and the row reader's.
  if (text.find("end of data") != std::string::npos ||
      text.find("Not enough image data") != std::string::npos) {
    return "truncated PNG";
  }
  return "damaged PNG: " + text;
}

// Frees what libpng holds for the image on every way out.
class ImageGuard {
 public:
  ImageGuard(const PngLibrary& png, png_image& image)
      : png_(png), image_(image) {}
  ~ImageGuard() { png_.free_image(&image_); }
  ImageGuard(const ImageGuard&) = delete;
  ImageGuard& operator=(const ImageGuard&) = delete;

 private:
  const PngLibrary& png_;
  png_image& image_;
};

// The refusal of a palette picture whose pixels index past its palette,
// which the PNG format counts as an error (libpng's colour read shows
// such a pixel black); nothing when every index is inside it.
std::optional<std::string> IndexPastPalette(
    std::span<const std::uint8_t> indices, png_uint_32 colours) {
  for (const std::uint8_t index : indices) {
    if (index >= colours) {
      return "damaged PNG: a pixel indexes colour " + std::to_string(index) +
             " of a " + std::to_string(colours) + "-colour palette";
    }
  }
  return std::nullopt;
}

// A palette picture's pixels read colour-mapped, as libpng hands out the
// file's own indices and the palette's length that way, and checked. With
// alpha in the colour map libpng keeps the palette as it is.
std::optional<std::string> CheckPaletteIndices(
    const PngLibrary& png, std::span<const std::uint8_t> file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const ImageGuard guard(png, image);
  if (png.begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    return Reason(image.message);
  }
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(image));
  std::vector<std::uint8_t> colour_map(PNG_IMAGE_COLORMAP_SIZE(image));
  if (png.finish_read(&image, nullptr, indices.data(), 0, colour_map.data()) ==
      0) {
    return Reason(image.message);
  }
  return IndexPastPalette(indices, image.colormap_entries);
}

// An opaque palette picture in one colour-mapped read: its indices are
// checked, then looked up in the colour map, which holds the very colours
// (gamma and all) that libpng's RGB read gives them.
PictureRead ReadOpaquePalette(const PngLibrary& png, png_image& image) {
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(image));
  std::vector<std::uint8_t> colour_map(PNG_IMAGE_COLORMAP_SIZE(image));
  if (png.finish_read(&image, nullptr, indices.data(), 0, colour_map.data()) ==
      0) {
    return Refused(Reason(image.message));
  }
  if (std::optional<std::string> problem =
          IndexPastPalette(indices, image.colormap_entries)) {
    return Refused(std::move(*problem));
  }
  PictureRead result;
  result.picture =
      Picture(static_cast<int>(image.width), static_cast<int>(image.height));
  std::vector<Rgb>& pixels = result.picture.pixels();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t at = std::size_t{indices[i]} * 3;
    pixels[i] = Rgb{colour_map[at], colour_map[at + 1], colour_map[at + 2]};
  }
  return result;
}

}  // namespace

PictureRead ReadPngPicture(std::span<const std::uint8_t> file) {
  if (file.size() < sizeof kSignature ||
      std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) {
    return Refused("not a PNG picture");
  }
  if (file.size() < kHeaderEnd) return Refused("truncated PNG");
  if (std::memcmp(file.data() + 12, "IHDR", 4) != 0) {
    return Refused("damaged PNG: no header chunk first");
  }
  const std::uint32_t width = BigEndian32(file, 16);
  const std::uint32_t height = BigEndian32(file, 20);
  if (width > 0 && height > 0 && !PictureSizeAllowed(width, height)) {
    return TooLarge(width, height);
  }

  const PngLibrary& png = Png();
  if (std::string problem = png.ReadProblem(); !problem.empty()) {
    return Refused("cannot read PNG pictures: " + problem);
  }
  // libpng's simplified interface keeps its error handling (setjmp and
  // longjmp) inside the library and answers with a return value, so no jump
  // crosses C++ frames.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const ImageGuard guard(png, image);
  if (png.begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    return Refused(Reason(image.message));
  }
  if ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0) {
    if ((image.format & PNG_FORMAT_FLAG_ALPHA) == 0) {
      return ReadOpaquePalette(png, image);
    }
    // Transparent pixels are composed in linear light by the RGB read
    // below; the indices are checked by a read of their own first.
    if (std::optional<std::string> problem = CheckPaletteIndices(png, file)) {
      return Refused(std::move(*problem));
    }
  }
  // libpng has checked the header by now: the size is the one tested above.
  image.format = PNG_FORMAT_RGB;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  static_assert(sizeof(Rgb) == 3, "a picture's pixels are libpng's RGB rows");
  PictureRead result;
  result.picture =
      Picture(static_cast<int>(image.width), static_cast<int>(image.height));
  // Without a background, transparent pixels are composed onto the buffer,
  // which starts black.
  if (png.finish_read(&image, nullptr, result.picture.pixels().data(), 0,
                      nullptr) == 0) {
    return Refused(Reason(image.message));
  }
  return result;
}

}  // namespace morvane::picture
