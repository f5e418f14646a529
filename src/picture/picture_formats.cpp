/*
 * Holds the constant table that ties each picture format's name, endings and signatures to its
 * reader, and hands it out as a span.
 */
#include "picture/picture_formats.hpp"

#include "picture/bmp_picture.hpp"
#include "picture/gif_picture.hpp"
#include "picture/jpeg_picture.hpp"
#include "picture/png_picture.hpp"

namespace morvane::picture {
namespace {

using namespace std::string_view_literals;

// A reader that decodes at one size whatever size is wanted.
template <PictureRead (*Read)(std::span<const std::uint8_t>)>
PictureRead AtItsOwnSize(std::span<const std::uint8_t> file, WantedSize) {
  // Drops the wanted size, so that a reader taking only the bytes fits the table's function
  // pointer.
  return Read(file);
}

// The order here is the one users see in lists of names; it does not decide which signature is
// tried first.
constexpr PictureFormat kFormats[] = {
    {"BMP", {".bmp"}, {"BM"sv}, AtItsOwnSize<ReadBmpPicture>, "bmp_picture"},
    {"PNG",
     {".png"},
     {"\x89PNG\r\n\x1A\n"sv},
     AtItsOwnSize<ReadPngPicture>,
     "png_picture"},
    {"GIF",
     {".gif"},
     {"GIF87a"sv, "GIF89a"sv},
     AtItsOwnSize<ReadGifPicture>,
     "gif_picture"},
    {"JPEG",
     {".jpg", ".jpeg"},
     {"\xFF\xD8\xFF"sv},
     ReadJpegPicture,
     "jpeg_picture"},
};

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

}  // namespace morvane::picture
