#include "picture/picture_file.hpp"

#include <cstring>

#include "picture/bmp_picture.hpp"
#include "picture/gif_picture.hpp"
#include "picture/jpeg_picture.hpp"
#include "picture/png_picture.hpp"

namespace morvane::picture {
namespace {

bool StartsWith(std::span<const std::uint8_t> file, const char* signature,
                std::size_t length) {
  return file.size() >= length &&
         std::memcmp(file.data(), signature, length) == 0;
}

}  // namespace

PictureFormat PictureFormatOf(std::span<const std::uint8_t> file) {
  if (StartsWith(file, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::kPng;
  if (StartsWith(file, "GIF87a", 6) || StartsWith(file, "GIF89a", 6)) {
    return PictureFormat::kGif;
  }
  if (StartsWith(file, "\xFF\xD8\xFF", 3)) return PictureFormat::kJpeg;
  if (StartsWith(file, "BM", 2)) return PictureFormat::kBmp;
  return PictureFormat::kUnknown;
}

PictureRead ReadPictureFile(std::span<const std::uint8_t> file,
                            WantedSize wanted) {
  switch (PictureFormatOf(file)) {
    case PictureFormat::kBmp:
      return ReadBmpPicture(file);
    case PictureFormat::kPng:
      return ReadPngPicture(file);
    case PictureFormat::kGif:
      return ReadGifPicture(file);
    case PictureFormat::kJpeg:
      return ReadJpegPicture(file, wanted);
    case PictureFormat::kUnknown:
      break;
  }
  if (file.empty()) return Refused("empty file");
  return Refused("not a PNG, GIF, JPEG or BMP picture");
}

}  // namespace morvane::picture
