#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvane::app {

// The first 6206 bytes of a source bitmap as ConvertScreen expects them: a
// 62-byte header it never reads, then 192 pixel rows of 32 bytes stored
// bottom-up, the most significant bit of each byte the leftmost pixel.
inline constexpr std::size_t kSourceImageSize = 6206;
inline constexpr std::size_t kPixelDataOffset = 62;
inline constexpr std::size_t kRowBytes = 32;
inline constexpr std::size_t kPictureLines = 192;
using SourceImage = std::array<std::uint8_t, kSourceImageSize>;

// The 6144-byte display file of a ZX Spectrum screen: 192 lines of 32 bytes
// in the Spectrum's interleaved order, a set bit an ink pixel.
inline constexpr std::size_t kScreenImageSize = 6144;
using ScreenImage = std::array<std::uint8_t, kScreenImageSize>;

// The offset of screen line y (0 = top) in a ScreenImage.
constexpr std::size_t ScreenLineOffset(std::size_t y) {
  return (y % 8) * 256 + ((y / 8) % 8) * 32 + (y / 64) * 2048;
}

// Places the source's pixel rows in display-file order, top line first, with
// every bit inverted. Bytes 0 to 61 of the source are never read; every byte
// of the screen is written.
void ConvertScreen(const SourceImage& source, ScreenImage& screen);

}  // namespace morvane::app
