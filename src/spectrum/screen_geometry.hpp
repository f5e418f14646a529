#pragma once

#include <cstddef>
#include <cstdint>

// The shape of a ZX Spectrum screen, written once for every part of Morvane
// that reads, writes or draws one.
namespace morvane::spectrum {

inline constexpr int kScreenWidth = 256;   // pixels
inline constexpr int kScreenHeight = 192;  // pixels
// An attribute cell is 8 pixels wide, and on the Spectrum's own screen 8
// high; other kinds have lower cells (screen_kind.hpp).
inline constexpr int kCellSize = 8;
inline constexpr int kCellColumns = kScreenWidth / kCellSize;  // 32
inline constexpr int kCellRows = kScreenHeight / kCellSize;    // 24 of 8 x 8

// One pixel line is 32 bytes, the leftmost pixel in each byte's top bit.
inline constexpr std::size_t kLineBytes = kScreenWidth / 8;
// The display file (the pixels) and the attribute file (a byte per 8 x 8
// cell).
inline constexpr std::size_t kDisplayFileSize =
    kLineBytes * kScreenHeight;  // 6144
inline constexpr std::size_t kAttributeFileSize =
    static_cast<std::size_t>(kCellColumns) * kCellRows;  // 768
// A whole screen as the Spectrum holds it at 16384: pixels, then attributes.
inline constexpr std::size_t kFullScreenSize =
    kDisplayFileSize + kAttributeFileSize;  // 6912

// The offset in the display file of pixel line y (0 = top). The screen is
// three thirds of 64 lines (2048 bytes each); within a third the lines go by
// their pixel row in the character row first (256 bytes apart), then by the
// character row (32 bytes apart).
constexpr std::size_t ScreenLineOffset(std::size_t y) {
  const std::size_t pixel_row = y % 8;
  const std::size_t cell_row = y / 8 % 8;
  const std::size_t third = y / 64;
  return third * 64 * kLineBytes + pixel_row * 8 * kLineBytes +
         cell_row * kLineBytes;
}

// The attribute of a plain screen: black ink on white paper, neither bright
// nor flashing.
inline constexpr std::uint8_t kPlainAttribute = 0x38;

}  // namespace morvane::spectrum
