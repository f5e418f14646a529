#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {

// The offset of pixel line y (0 = top) in the display file: thirds of 64
// lines, then the line within a character row, then the character row.
constexpr std::size_t DisplayLineOffset(int y) {
  const auto line = static_cast<std::size_t>(y);
  return (line % 8) * 256 + ((line / 8) % 8) * 32 + (line / 64) * 2048;
}

// The parts of an attribute byte: bit 7 FLASH, bit 6 BRIGHT, bits 5 to 3 the
// paper's colour number, bits 2 to 0 the ink's.
struct CellColours {
  int ink = 0;    // 0 to 7
  int paper = 7;  // 0 to 7
  bool bright = false;
  bool flash = false;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

constexpr std::uint8_t AttributeByte(CellColours colours) {
  return static_cast<std::uint8_t>(
      (colours.flash ? 0x80 : 0) | (colours.bright ? 0x40 : 0) |
      (colours.paper & 7) << 3 | (colours.ink & 7));
}

constexpr CellColours CellColoursOf(std::uint8_t attribute) {
  return {attribute & 7, (attribute >> 3) & 7, (attribute & 0x40) != 0,
          (attribute & 0x80) != 0};
}

// The cell's colours as Morvane stores them, given the colour numbers the
// cell shows (one colour gives the same number twice): the darker (lower)
// number is ink; a cell of one colour is all paper, with black ink, or white
// ink on black, so that pixels drawn into it later show.
constexpr CellColours CanonicalColours(int first, int second, bool bright) {
  if (first == second) return {first == 0 ? 7 : 0, first, bright, false};
  return {first < second ? first : second, first < second ? second : first,
          bright, false};
}

// A screen as it is stored at 16384: the display file, a set bit an ink
// pixel and the leftmost pixel in each byte's top bit, then an attribute
// byte per 8 x 8 cell, rows of 32 cells top to bottom.
struct AttributedScreen {
  std::array<std::uint8_t, kDisplayFileSize> display{};
  std::array<std::uint8_t, kAttributeFileSize> attributes{};

  bool Ink(int x, int y) const {
    return (display[DisplayLineOffset(y) + static_cast<std::size_t>(x / 8)] >>
            (7 - x % 8)) &
           1;
  }
  void SetInk(int x, int y, bool ink) {
    std::uint8_t& byte =
        display[DisplayLineOffset(y) + static_cast<std::size_t>(x / 8)];
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(ink ? byte | bit : byte & ~bit);
  }
  std::uint8_t& Attribute(int column, int row) {
    return attributes[static_cast<std::size_t>(row * kCellColumns + column)];
  }
  std::uint8_t Attribute(int column, int row) const {
    return attributes[static_cast<std::size_t>(row * kCellColumns + column)];
  }
  // The palette index (0 to 15, 8 for BRIGHT) that pixel x, y shows; FLASH
  // as its first phase.
  int ColourAt(int x, int y) const {
    const CellColours colours =
        CellColoursOf(Attribute(x / kCellSize, y / kCellSize));
    return (Ink(x, y) ? colours.ink : colours.paper) | (colours.bright ? 8 : 0);
  }
};

}  // namespace morvane::spectrum
