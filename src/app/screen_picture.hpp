#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane::app {

inline constexpr std::size_t kPictureWidth = 256;
inline constexpr std::size_t kPictureHeight = 192;

// The screen files a picture is made from: the display file alone, the
// display file with its attributes, and that behind the 128-byte header of
// a +3 disk file.
inline constexpr std::size_t kDisplayFileSize = 6144;
inline constexpr std::size_t kAttributedScreenSize = 6912;
inline constexpr std::size_t kPlus3DosHeaderSize = 128;
inline constexpr std::size_t kPlus3DosScreenSize =
    kPlus3DosHeaderSize + kAttributedScreenSize;

// Whether a file of this length could be a screen file, before reading it.
constexpr bool IsScreenFileLength(std::int64_t length) {
  return length == static_cast<std::int64_t>(kDisplayFileSize) ||
         length == static_cast<std::int64_t>(kAttributedScreenSize) ||
         length == static_cast<std::int64_t>(kPlus3DosScreenSize);
}

// The Spectrum's sixteen colours by index: bit 0 blue, bit 1 red, bit 2
// green, as in an attribute byte, and 8 for BRIGHT.
struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr std::size_t kSpectrumColours = 16;
// Each component is 0x00 or 0xC0, or 0x00 or 0xFF when bright.
std::array<Rgb, kSpectrumColours> SpectrumPalette();

// A screen as the Spectrum shows it: one colour index per pixel, rows top
// first.
using ScreenPicture = std::array<std::uint8_t, kPictureWidth * kPictureHeight>;

// The picture a screen file's bytes show, or nothing when they are not one
// of the screen files above (a 7040-byte file must begin with "PLUS3DOS"
// and 0x1A). The display file alone is shown as with every attribute 0x38,
// black ink on white paper, so it gives the same picture as the 6912-byte
// file Morvane writes with the plain attributes. FLASH is shown as its
// first phase: ink as ink.
std::optional<ScreenPicture> DecodeScreenFile(
    std::span<const std::uint8_t> file);

}  // namespace morvane::app
