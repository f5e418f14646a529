#pragma once

// What every picture reader promises for any bytes, checked by the
// picture fuzzers: a picture within the limits or a short one-line reason,
// never both.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "picture/picture_read.hpp"

namespace morvane::fuzz {

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "picture reader invariant broken: %s\n", what);
  std::abort();
}

inline void CheckRead(const picture::PictureRead& read) {
  Require(read.Read() == !read.picture.empty(),
          "a picture exactly when there is no reason");
  if (read.Read()) {
    const picture::Picture& picture = read.picture;
    Require(picture::PictureSizeAllowed(picture.width(), picture.height()),
            "a picture's size is within the limits");
    Require(picture.pixels().size() ==
                static_cast<std::size_t>(picture.width()) *
                    static_cast<std::size_t>(picture.height()),
            "a picture holds every pixel of its size");
    return;
  }
  Require(read.reason.size() < 200, "a reason is short");
  for (const char c : read.reason) {
    Require(c >= ' ' && c <= '~', "a reason is one line of plain text");
  }
}

// Fuzzing spends its time on the parsing, not on filling a picture of
// 100 megapixels that a few header bytes can ask for (the unit tests
// cover those): inputs that claim more than this are left alone.
inline constexpr std::int64_t kMostFuzzedPixels = std::int64_t{1} << 22;

inline bool FuzzedSize(std::int64_t width, std::int64_t height) {
  if (width < 0) width = -width;
  if (height < 0) height = -height;
  return width <= kMostFuzzedPixels && height <= kMostFuzzedPixels &&
         width * height <= kMostFuzzedPixels;
}

inline std::uint32_t Little16(std::span<const std::uint8_t> bytes,
                              std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

inline std::uint32_t Little32(std::span<const std::uint8_t> bytes,
                              std::size_t at) {
  return Little16(bytes, at) | Little16(bytes, at + 2) << 16;
}

inline std::uint32_t Big32(std::span<const std::uint8_t> bytes,
                           std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 |
         bytes[at + 2] << 8 | bytes[at + 3];
}

}  // namespace morvane::fuzz
