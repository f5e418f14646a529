#pragma once

// Test pictures and the bitmap files that carry them, built byte by byte, and
// the decoding of a screen image back into pixels.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spectrum/screen_conversion.hpp"

namespace morvane::testing {

// A 256x192 picture; true is a dark pixel.
struct Picture {
  std::vector<bool> dark = std::vector<bool>(256 * 192, false);
  bool At(int x, int y) const {
    return dark[static_cast<std::size_t>(y) * 256 +
                static_cast<std::size_t>(x)];
  }
  void Set(int x, int y, bool value) {
    dark[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] =
        value;
  }
};

// A pattern that shows any flip, shift, mirror or inversion: a solid block in
// the top-left corner only, a diagonal, and a sparse texture.
inline Picture AsymmetricPicture() {
  Picture picture;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const bool corner = x < 40 && y < 24;
      const bool diagonal = x == y + 30;
      const bool texture = (x * 7 + y * y * 3) % 23 == 0;
      picture.Set(x, y, corner || diagonal || texture);
    }
  }
  return picture;
}

// The picture as an ink/paper screen: a set bit is ink.
inline Picture PictureOfScreen(const spectrum::ScreenImage& screen) {
  Picture picture;
  for (int y = 0; y < 192; ++y) {
    const std::size_t line =
        spectrum::ScreenLineOffset(static_cast<std::size_t>(y));
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t byte = screen[line + static_cast<std::size_t>(x / 8)];
      picture.Set(x, y, (byte >> (7 - x % 8)) & 1);
    }
  }
  return picture;
}

// The first pixel where two pictures differ, as "x,y", or "" when none.
inline std::string FirstDifference(const Picture& a, const Picture& b) {
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        return std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

struct BitmapOptions {
  std::uint32_t info_size = 40;
  std::int32_t width = 256;
  std::int32_t height = 192;  // -192 for rows stored top line first
  std::uint16_t planes = 1;
  std::uint16_t bits_per_pixel = 1;
  std::uint32_t compression = 0;
  bool white_first = false;  // colour table: white at index 0
  bool with_table = true;
  // Bytes between the colour table and the pixel data.
  std::size_t gap = 0;
  // When set, the pixel-data offset written in the file header.
  std::int64_t pixel_offset_field = -1;
  // When set, the file's length; shorter cuts it, longer pads with 0xEE.
  std::int64_t length = -1;
};

inline void PutU16(std::vector<std::uint8_t>& out, std::size_t at,
                   std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::vector<std::uint8_t>& out, std::size_t at,
                   std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// A Windows bitmap of the picture, 1 bit per pixel (whatever the header
// claims), with the given header form.
inline std::vector<std::uint8_t> MakeBitmap(const Picture& picture,
                                            const BitmapOptions& options = {}) {
  const std::size_t table_offset = 14 + options.info_size;
  const std::size_t pixel_offset =
      table_offset + (options.with_table ? 8 : 0) + options.gap;
  std::vector<std::uint8_t> out(pixel_offset + 6144, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<std::uint32_t>(out.size()));
  PutU32(out, 10,
         options.pixel_offset_field >= 0
             ? static_cast<std::uint32_t>(options.pixel_offset_field)
             : static_cast<std::uint32_t>(pixel_offset));
  PutU32(out, 14, options.info_size);
  PutU32(out, 18, static_cast<std::uint32_t>(options.width));
  PutU32(out, 22, static_cast<std::uint32_t>(options.height));
  PutU16(out, 26, options.planes);
  PutU16(out, 28, options.bits_per_pixel);
  PutU32(out, 30, options.compression);
  PutU32(out, 34, 6144);
  PutU32(out, 46, options.with_table ? 2 : 0);
  if (options.with_table) {
    const std::uint8_t first = options.white_first ? 0xFF : 0x00;
    for (std::size_t i = 0; i < 3; ++i) {
      out[table_offset + i] = first;
      out[table_offset + 4 + i] = static_cast<std::uint8_t>(~first);
    }
  }
  // Index 1 is white unless white comes first.
  for (int row = 0; row < 192; ++row) {
    const int y = options.height < 0 ? row : 191 - row;
    for (int x = 0; x < 256; ++x) {
      const bool index_one = picture.At(x, y) == options.white_first;
      if (index_one) {
        out[pixel_offset + static_cast<std::size_t>(row * 32 + x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  if (options.length >= 0) {
    out.resize(static_cast<std::size_t>(options.length), 0xEE);
  }
  return out;
}

// The screen image a picture becomes: a set bit for each dark pixel.
inline spectrum::ScreenImage ScreenOfPicture(const Picture& picture) {
  spectrum::ScreenImage screen{};
  for (int y = 0; y < 192; ++y) {
    const std::size_t line =
        spectrum::ScreenLineOffset(static_cast<std::size_t>(y));
    for (int x = 0; x < 256; ++x) {
      if (picture.At(x, y)) {
        screen[line + static_cast<std::size_t>(x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return screen;
}

// Bytes as a string, as files are written and read in tests.
inline std::string AsText(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace morvane::testing
