#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "spectrum/attribute.hpp"
#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {

// The attribute Morvane stores for a cell that shows the colour numbers
// `first` and `second` (one colour gives the same number twice): the darker
// (lower) number is ink; a cell of one colour is all paper, with black ink,
// or white ink on black, so that pixels drawn into it later show.
constexpr Attribute CanonicalAttribute(int first, int second, bool bright) {
  if (first == second) return Attribute(first == 0 ? 7 : 0, first, bright);
  return Attribute(first < second ? first : second,
                   first < second ? second : first, bright);
}

// A screen as it is stored at 16384: the display file, a set bit an ink
// pixel and the leftmost pixel in each byte's top bit, then an attribute
// byte per 8 x 8 cell, rows of 32 cells top to bottom.
struct AttributedScreen {
  std::array<std::uint8_t, kDisplayFileSize> display{};
  std::array<std::uint8_t, kAttributeFileSize> attributes{};

  bool Ink(int x, int y) const {
    return (display[ByteOf(x, y)] >> (7 - x % 8)) & 1;
  }
  void SetInk(int x, int y, bool ink) {
    std::uint8_t& byte = display[ByteOf(x, y)];
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(ink ? byte | bit : byte & ~bit);
  }
  std::uint8_t& AttributeAt(int column, int row) {
    return attributes[CellOf(column, row)];
  }
  Attribute AttributeAt(int column, int row) const {
    return Attribute(attributes[CellOf(column, row)]);
  }
  // The palette index (0 to 15, 8 and up BRIGHT) that pixel x, y shows;
  // FLASH as its first phase.
  int ColourAt(int x, int y) const {
    const Attribute attribute = AttributeAt(x / kCellSize, y / kCellSize);
    return Ink(x, y) ? attribute.InkColour() : attribute.PaperColour();
  }

 private:
  static std::size_t CellOf(int column, int row) {
    return static_cast<std::size_t>(row) * kCellColumns +
           static_cast<std::size_t>(column);
  }
  static std::size_t ByteOf(int x, int y) {
    return ScreenLineOffset(static_cast<std::size_t>(y)) +
           static_cast<std::size_t>(x / 8);
  }
};

}  // namespace morvane::spectrum
