#pragma once

#include <array>
#include <cstdint>

#include "spectrum/colour_options.hpp"
#include "spectrum/palette_colours.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"

// The colourings an attribute cell can take, and how well each suits the
// pixels of a cell: the parts that the colour conversions share.
namespace morvane::spectrum {

// The most pixels a cell has: 8 x 8. Lower cells use the first rows of
// each array below.
inline constexpr int kCellPixels = kCellSize * kCellSize;

// A cell's colours: two colour numbers of one brightness (the same number
// twice for a cell of one colour).
struct Colouring {
  int first = 0;  // 0 to 7, first <= second
  int second = 0;
  bool bright = false;

  int FirstIndex() const { return first | (bright ? kBrightIndex : 0); }
  int SecondIndex() const { return second | (bright ? kBrightIndex : 0); }
  friend bool operator==(const Colouring&, const Colouring&) = default;
};

// Whether a colouring shows only black and white, of either brightness: all
// a cell without chroma may take, so that a grey picture stays grey.
constexpr bool IsNeutral(const Colouring& colouring) {
  return (colouring.first == 0 || colouring.first == 7) &&
         (colouring.second == 0 || colouring.second == 7);
}
// The chroma (OKLab) under which a cell counts as without chroma.
inline constexpr float kNeutralChroma = 0.02f;

// Every colouring the mode allows, each distinct screen once: 36 for each
// brightness (8 of one colour, 28 of two), black alone only once when both
// brightnesses are allowed, so 71, 36 or 36, in a fixed order.
struct Colourings {
  std::array<Colouring, 72> items;
  int count = 0;
};
const Colourings& AllowedColourings(BrightMode mode);

// The pixels of one cell of `height` pixel lines, rows top to bottom, as a
// picture's colours.
struct CellPixels {
  std::array<Linear, kCellPixels> pixels;
  int count = kCellPixels;
};
CellPixels ReadCell(const LinearImage& picture, int column, int row,
                    int height);

// A cell's pixels in OKLab, one array per coordinate.
struct CellLab {
  float l[kCellPixels];
  float a[kCellPixels];
  float b[kCellPixels];
  int count = kCellPixels;
};
CellLab CellLabOf(const CellPixels& pixels);

// The colouring with the least sum of squared OKLab distances, each pixel
// taking the nearer of its two colours, found by trying every allowed
// colouring (the first in AllowedColourings order on a tie), only the
// neutral ones where no pixel's chroma reaches kNeutralChroma; and for each
// pixel row the pixels (bit x for pixel x) that take the second colour.
struct FlatChoice {
  Colouring colouring;
  float cost = 0;
  std::array<std::uint8_t, kCellSize> second{};
};
FlatChoice BestFlatColouring(const CellLab& pixels, BrightMode mode);

// A cell's pixels summed, and their outer products summed: all that the
// ranking below needs of them.
struct CellMoments {
  float count = 0;  // pixels
  Linear sum;
  float rr = 0, gg = 0, bb = 0, rg = 0, rb = 0, gb = 0;
};
// Of pixels in linear light held as four floats (the fourth 0), in one
// pass of vector sums.
template <std::size_t kPixels>
CellMoments MomentsOf(const Float4 (&pixels)[kPixels]) {
  Float4 sum = Splat(0);
  Float4 squares = Splat(0);
  Float4 products = Splat(0);  // r g, g b, b r
  for (const Float4& t : pixels) {
    sum += t;
    squares += t * t;
    products += t * Float4{t[1], t[2], t[0], 0};
  }
  CellMoments moments;
  moments.count = kPixels;
  moments.sum = {sum[0], sum[1], sum[2]};
  moments.rr = squares[0];
  moments.gg = squares[1];
  moments.bb = squares[2];
  moments.rg = products[0];
  moments.gb = products[1];
  moments.rb = products[2];
  return moments;
}

// The colourings most worth dithering a cell with, best first, judged by
// how near the cell's pixels lie to the mixtures of each colouring's two
// colours: the squared distances from the pixels to the line through the
// two colours, in OKLab linearised at the cell's mean, plus the squared
// distance of the mean itself from the segment between them. Worked out
// from the cell's moments, so each colouring costs a few dozen operations.
// With `neutral` only the neutral colourings are ranked.
inline constexpr int kDitherCandidates = 4;
struct Candidates {
  std::array<Colouring, kDitherCandidates> items;
  std::array<float, kDitherCandidates> costs{};
  int count = 0;
};
Candidates MixtureCandidates(const CellMoments& moments, BrightMode mode,
                             bool neutral);

}  // namespace morvane::spectrum
