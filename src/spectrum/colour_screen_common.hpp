#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_cells.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"

// Part of colour_screen.cpp, which alone includes it (see there why): what
// the undithered and the dithered conversions share.
namespace morvane::spectrum::colour_engine {

// A linear colour in one move, and back: both are four floats.
inline Float4 ToFloat4(const Linear& colour) {
  Float4 value;
  std::memcpy(&value, &colour, sizeof value);
  return value;
}
inline void Put(Linear& colour, Float4 value) {
  std::memcpy(static_cast<void*>(&colour), &value, sizeof value);
}

inline Float4 ToLms(Float4 c) {
  return Float4{Sum3(c * Float4{kLinearToLms[0][0], kLinearToLms[0][1],
                                kLinearToLms[0][2], 0}),
                Sum3(c * Float4{kLinearToLms[1][0], kLinearToLms[1][1],
                                kLinearToLms[1][2], 0}),
                Sum3(c * Float4{kLinearToLms[2][0], kLinearToLms[2][1],
                                kLinearToLms[2][2], 0}),
                0};
}

// OKLab of four colours given in cone responses, one Float4 per cone.
inline void ToOklab4(const Float4 (&cone)[3], Float4& l, Float4& a, Float4& b) {
  // Two Newton steps: the distances are only compared with each other.
  const Float4 root[3] = {CubeRoot4<2>(cone[0]), CubeRoot4<2>(cone[1]),
                          CubeRoot4<2>(cone[2])};
  l = kLmsToOklab[0][0] * root[0] + kLmsToOklab[0][1] * root[1] +
      kLmsToOklab[0][2] * root[2];
  a = kLmsToOklab[1][0] * root[0] + kLmsToOklab[1][1] * root[1] +
      kLmsToOklab[1][2] * root[2];
  b = kLmsToOklab[2][0] * root[0] + kLmsToOklab[2][1] * root[1] +
      kLmsToOklab[2][2] * root[2];
}

// The blur by which a screen is judged: a Gaussian of sigma 1 pixel, cut at
// 3, the screen's edge pixels standing for those beyond it.
inline constexpr int kBlurRadius = 3;
inline constexpr int kBlurTaps = 2 * kBlurRadius + 1;

// A cell's place along an axis: one of the first kEdge cells, between, or
// one of the last kEdge. The blur and the error diffusion differ only where
// they reach past the screen's edge, which the blur does from the cells
// within its radius of it: one of 8 pixels, three of 1.
template <int kCellLength>
struct Places {
  static constexpr int kEdge = (kBlurRadius + kCellLength - 1) / kCellLength;
  static constexpr int kCount = 2 * kEdge + 1;

  static constexpr int Of(int cell, int cells) {
    if (cell < kEdge) return cell;
    if (cell >= cells - kEdge) return 2 * kEdge - (cells - 1 - cell);
    return kEdge;
  }
  // The first pixel of a cell that stands for its place.
  static constexpr int Start(int place, int cells) {
    const int cell = place < kEdge    ? place
                     : place == kEdge ? kEdge
                                      : cells - 1 - (2 * kEdge - place);
    return cell * kCellLength;
  }
};
using AcrossPlaces = Places<kCellSize>;

// The pixel rows of a cell of kHeight lines, bit x of row y set where pixel
// x, y shows the colouring's second colour.
template <int kHeight>
using Rows = std::array<std::uint8_t, static_cast<std::size_t>(kHeight)>;

// Writes a cell's attribute and pixels.
template <int kHeight>
void StoreCell(AttributedScreen& screen, int column, int row,
               const Colouring& colouring,
               std::span<const std::uint8_t, kHeight> second) {
  // Bit x of a row of second colours is pixel x; in the display file pixel
  // 0 is the top bit.
  static constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (int bits = 0; bits < 256; ++bits) {
      int value = 0;
      for (int x = 0; x < 8; ++x) value |= ((bits >> x) & 1) << (7 - x);
      reversed[static_cast<std::size_t>(bits)] =
          static_cast<std::uint8_t>(value);
    }
    return reversed;
  }();
  screen.AttributeAt(column, row) =
      CanonicalAttribute(colouring.first, colouring.second, colouring.bright)
          .byte();
  // The first colour has the lower number, so it is the ink of a cell of
  // two colours; a cell of one colour is all paper.
  const bool two = colouring.first != colouring.second;
  for (int y = 0; y < kHeight; ++y) {
    screen.display[ScreenLineOffset(static_cast<std::size_t>(row) * kHeight +
                                    static_cast<std::size_t>(y)) +
                   static_cast<std::size_t>(column)] =
        two ? static_cast<std::uint8_t>(
                  ~kReversed[second[static_cast<std::size_t>(y)]])
            : 0;
  }
}

}  // namespace morvane::spectrum::colour_engine
