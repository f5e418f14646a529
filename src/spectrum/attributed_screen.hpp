#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "spectrum/attribute.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/screen_kind.hpp"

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

// A screen as it is stored: the display file, a set bit an ink pixel and
// the leftmost pixel in each byte's top bit, then an attribute byte per
// cell, laid out as its kind says (for the Spectrum's own screen, at 16384,
// a byte per 8 x 8 cell in rows of 32 cells top to bottom).
struct AttributedScreen {
  explicit AttributedScreen(const ScreenKind& screen_kind = kCells8x8)
      : kind(screen_kind), attributes(screen_kind.AttributeBytes()) {}

  ScreenKind kind;
  std::array<std::uint8_t, kDisplayFileSize> display{};
  std::vector<std::uint8_t> attributes;

  bool Ink(int x, int y) const {
    return (display[ByteOf(x, y)] >> (7 - x % 8)) & 1;
  }
  void SetInk(int x, int y, bool ink) {
    std::uint8_t& byte = display[ByteOf(x, y)];
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(ink ? byte | bit : byte & ~bit);
  }
  std::uint8_t& AttributeAt(int column, int row) {
    return attributes[kind.AttributeOffset(column, row)];
  }
  Attribute AttributeAt(int column, int row) const {
    return Attribute(attributes[kind.AttributeOffset(column, row)]);
  }
  // The palette index (0 to 15, 8 and up BRIGHT) that pixel x, y shows;
  // FLASH as its first phase.
  int ColourAt(int x, int y) const {
    const Attribute attribute =
        AttributeAt(x / kCellSize, y / kind.cell_height);
    return Ink(x, y) ? attribute.InkColour() : attribute.PaperColour();
  }

 private:
  static std::size_t ByteOf(int x, int y) {
    return ScreenLineOffset(static_cast<std::size_t>(y)) +
           static_cast<std::size_t>(x / 8);
  }
};

}  // namespace morvane::spectrum
