/*
 * Recognises a picture by its first bytes, whatever the file is called, and passes the whole file
 * to the reader for that format. Bytes that match no signature end in a refusal with its reason.
 */
#include "app/picture_file.hpp"

#include <cstring>

#include "app/gif_picture.hpp"
#include "app/jpeg_picture.hpp"
#include "app/png_picture.hpp"
#include "spectrum/bmp_picture.hpp"

namespace morvane::app {
namespace {

bool StartsWith(std::span<const std::uint8_t> file, const char* signature,
                std::size_t length) {
  // The size is compared first, so memcmp stays inside the span when a file is shorter than the
  // signature.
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

spectrum::PictureRead ReadPictureFile(std::span<const std::uint8_t> file,
                                      spectrum::WantedSize wanted) {
  switch (PictureFormatOf(file)) {
    case PictureFormat::kBmp:
      return spectrum::ReadBmpPicture(file);
    case PictureFormat::kPng:
      return ReadPngPicture(file);
    case PictureFormat::kGif:
      return ReadGifPicture(file);
    case PictureFormat::kJpeg:
      // Only the JPEG reader is told the wanted size; the other formats are read without it.
      return ReadJpegPicture(file, wanted);
    case PictureFormat::kUnknown:
      break;
  }
  // An empty file matches no signature and arrives here too, so it is told apart before the
  // general refusal.
  if (file.empty()) return spectrum::Refused("empty file");
  return spectrum::Refused("not a PNG, GIF, JPEG or BMP picture");
}

}  // namespace morvane::app
