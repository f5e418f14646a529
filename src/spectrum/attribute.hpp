#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "spectrum/picture_types.hpp"

// The attribute byte that colours each 8 x 8 cell of a screen, and the
// sixteen colours it names.
namespace morvane::spectrum {

// The Spectrum's sixteen colours are numbered as an attribute names them
// (bit 0 blue, bit 1 red, bit 2 green), kBrightIndex added for BRIGHT.
inline constexpr std::size_t kSpectrumColours = 16;
inline constexpr int kBrightIndex = 8;

// Bits 0 to 2 the ink, 3 to 5 the paper (each 0 to 7: bit 0 blue, bit 1
// red, bit 2 green), bit 6 BRIGHT, bit 7 FLASH.
class Attribute {
 public:
  constexpr explicit Attribute(std::uint8_t byte) : byte_(byte) {}
  constexpr Attribute(int ink, int paper, bool bright = false,
                      bool flash = false)
      : byte_(static_cast<std::uint8_t>((ink & 7) | (paper & 7) << 3 |
                                        (bright ? kBrightBit : 0) |
                                        (flash ? kFlashBit : 0))) {}

  constexpr std::uint8_t byte() const { return byte_; }
  constexpr int ink() const { return byte_ & 7; }
  constexpr int paper() const { return byte_ >> 3 & 7; }
  constexpr bool bright() const { return (byte_ & kBrightBit) != 0; }
  constexpr bool flash() const { return (byte_ & kFlashBit) != 0; }
  // The same attribute with BRIGHT set or cleared.
  constexpr Attribute WithBright(bool bright) const {
    return Attribute(static_cast<std::uint8_t>(bright ? byte_ | kBrightBit
                                                      : byte_ & ~kBrightBit));
  }

  // The palette indices the cell shows its ink and paper in: 8 to 15 when
  // bright. FLASH is left to the caller: its first phase shows ink as ink.
  constexpr std::uint8_t InkColour() const {
    return static_cast<std::uint8_t>((bright() ? kBrightIndex : 0) | ink());
  }
  constexpr std::uint8_t PaperColour() const {
    return static_cast<std::uint8_t>((bright() ? kBrightIndex : 0) | paper());
  }

  friend constexpr bool operator==(Attribute, Attribute) = default;

 private:
  static constexpr std::uint8_t kBrightBit = 0x40;
  static constexpr std::uint8_t kFlashBit = 0x80;

  std::uint8_t byte_;
};

// The levels of a colour's channels: 0x00 off, and on at the normal level
// or, with BRIGHT, the full one.
inline constexpr std::uint8_t kNormalLevel = 0xC0;
inline constexpr std::uint8_t kBrightLevel = 0xFF;

// The sixteen colours by number.
constexpr std::array<Rgb, kSpectrumColours> SpectrumPalette() {
  std::array<Rgb, kSpectrumColours> palette{};
  for (std::size_t index = 0; index < kSpectrumColours; ++index) {
    const std::uint8_t level =
        (index & kBrightIndex) != 0 ? kBrightLevel : kNormalLevel;
    palette[index] = Rgb{static_cast<std::uint8_t>(index & 2 ? level : 0),
                         static_cast<std::uint8_t>(index & 4 ? level : 0),
                         static_cast<std::uint8_t>(index & 1 ? level : 0)};
  }
  return palette;
}

}  // namespace morvane::spectrum
