#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {

// The first 6206 bytes of a source bitmap as ConvertScreen expects them: a
// 62-byte header it never reads, then 192 pixel rows of 32 bytes stored
// bottom-up, the most significant bit of each byte the leftmost pixel.
inline constexpr std::size_t kPixelDataOffset = 62;
inline constexpr std::size_t kSourceImageSize =
    kPixelDataOffset + kDisplayFileSize;  // 6206
using SourceImage = std::array<std::uint8_t, kSourceImageSize>;

// The 6144-byte display file of a ZX Spectrum screen: 192 lines of 32 bytes
// in the Spectrum's interleaved order, a set bit an ink pixel.
using ScreenImage = std::array<std::uint8_t, kDisplayFileSize>;

// Places the source's pixel rows in display-file order, top line first, with
// every bit inverted. Bytes 0 to 61 of the source are never read; every byte
// of the screen is written.
void ConvertScreen(const SourceImage& source, ScreenImage& screen);

}  // namespace morvane::spectrum
