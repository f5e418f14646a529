#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "spectrum/colour_cells.hpp"
#include "spectrum/colour_screen_common.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"

// Part of colour_screen.cpp, which alone includes it (see there why): error
// diffusion within one cell, for the few candidate colourings at once.
namespace morvane::spectrum::colour_engine {

// Where an error diffusion sends a pixel's error, and how much of it.
struct Tap {
  int dx;
  int dy;
  float weight;
};
struct FloydSteinberg {
  static constexpr std::array<Tap, 4> kTaps = {{{1, 0, 7 / 16.0f},
                                                {-1, 1, 3 / 16.0f},
                                                {0, 1, 5 / 16.0f},
                                                {1, 1, 1 / 16.0f}}};
};
// Three quarters of the error only, for its higher contrast.
struct Atkinson {
  static constexpr std::array<Tap, 6> kTaps = {{{1, 0, 1 / 8.0f},
                                                {2, 0, 1 / 8.0f},
                                                {-1, 1, 1 / 8.0f},
                                                {0, 1, 1 / 8.0f},
                                                {1, 1, 1 / 8.0f},
                                                {0, 2, 1 / 8.0f}}};
};
inline constexpr int kMostTaps = 6;

// How much of a pixel's error each tap passes on, for every pixel of a cell
// of kHeight lines.
template <int kHeight>
using TapShares = std::array<std::array<float, kMostTaps>,
                             static_cast<std::size_t>(kCellSize) * kHeight>;

// The shares in a cell at x0, y0: what would fall on the cell to the left,
// made already, or off the screen's sides goes to the other taps; what
// would fall below the screen is dropped. An edge column that passed on
// less than its error would settle into a line of one colour.
template <typename Kernel, int kHeight>
TapShares<kHeight> SharesFor(int x0, int y0) {
  constexpr std::size_t kTaps = Kernel::kTaps.size();
  TapShares<kHeight> shares{};
  for (int dy = 0; dy < kHeight; ++dy) {
    for (int dx = 0; dx < kCellSize; ++dx) {
      float kept = 0;
      float open = 0;
      std::array<bool, kTaps> is_open{};
      for (std::size_t k = 0; k < kTaps; ++k) {
        const Tap& tap = Kernel::kTaps[k];
        const int x = x0 + dx + tap.dx;
        const int y = y0 + dy + tap.dy;
        const bool inside = x >= 0 && x < kScreenWidth && y < kScreenHeight;
        is_open[k] = inside && !(dx + tap.dx < 0 && dy + tap.dy < kHeight);
        if (y < kScreenHeight) kept += tap.weight;
        if (is_open[k]) open += tap.weight;
      }
      for (std::size_t k = 0; k < kTaps; ++k) {
        shares[static_cast<std::size_t>(dy) * kCellSize +
               static_cast<std::size_t>(dx)][k] =
            is_open[k] ? Kernel::kTaps[k].weight * kept / open : 0;
      }
    }
  }
  return shares;
}

// The tap shares of a kernel for each place of a cell, made once.
template <int kHeight>
using PlaceShares =
    std::array<std::array<TapShares<kHeight>, Places<kHeight>::kCount>,
               AcrossPlaces::kCount>;
template <typename Kernel, int kHeight>
const PlaceShares<kHeight>& Shares() {
  static const PlaceShares<kHeight> shares = [] {
    PlaceShares<kHeight> made{};
    for (int h = 0; h < AcrossPlaces::kCount; ++h) {
      for (int v = 0; v < Places<kHeight>::kCount; ++v) {
        made[static_cast<std::size_t>(h)][static_cast<std::size_t>(v)] =
            SharesFor<Kernel, kHeight>(
                AcrossPlaces::Start(h, kCellColumns),
                Places<kHeight>::Start(v, kScreenHeight / kHeight));
      }
    }
    return made;
  }();
  return shares;
}

// The part of the error band a cell's dither reads and writes (its rows and
// the two below, its columns and one more to the left and two to the
// right), for every candidate at once: lane c of each Float4 is candidate
// c's.
template <int kHeight>
struct TrialError {
  static constexpr int kRows = kHeight + 2;
  static constexpr int kColumns = kCellSize + 3;
  Float4 r[kRows][kColumns];
  Float4 g[kRows][kColumns];
  Float4 b[kRows][kColumns];
};

// The candidates' colours, lane c candidate c's: the first colour, the step
// to the second, and half the step's squared length.
struct TrialColours {
  Float4 first[3];
  Float4 step[3];
  Float4 half;
};

// One channel's error for every candidate, lane c candidate c's.
struct Error3 {
  Float4 r;
  Float4 g;
  Float4 b;
};

// Quantises one pixel for every candidate at once: the pixel with the error
// so far added, held inside the colour cube, takes the nearer of its
// candidate's two colours along the line between them. Sets `bits`'s bit dx
// in the lanes that take the second colour; gives what each misses by along
// that line.
inline Error3 Quantise(Float4 pixel, const Error3& carried,
                       const TrialColours& colours, int dx, Int4& bits) {
  const Float4 zero = Splat(0);
  const Float4 one = Splat(1);
  const Float4 miss_r =
      Min4(Max4(pixel[0] + carried.r, zero), one) - colours.first[0];
  const Float4 miss_g =
      Min4(Max4(pixel[1] + carried.g, zero), one) - colours.first[1];
  const Float4 miss_b =
      Min4(Max4(pixel[2] + carried.b, zero), one) - colours.first[2];
  const Int4 is_second = miss_r * colours.step[0] + miss_g * colours.step[1] +
                             miss_b * colours.step[2] >
                         colours.half;
  const Float4 pick = is_second ? one : zero;
  bits |= (is_second & 1) << dx;
  // Only the miss along the line is passed on: what lies off it no mixture
  // of the two colours can make up, and carried on it would grow until it
  // broke out as a line where the next colouring can use it.
  const Float4 length = 2 * colours.half;
  const Float4 along = ((miss_r - pick * colours.step[0]) * colours.step[0] +
                        (miss_g - pick * colours.step[1]) * colours.step[1] +
                        (miss_b - pick * colours.step[2]) * colours.step[2]) *
                       (length > 0 ? 1 / Max4(length, Splat(1e-30f)) : zero);
  return {along * colours.step[0], along * colours.step[1],
          along * colours.step[2]};
}

template <int kHeight>
void Add(TrialError<kHeight>& error, int dy, int dx, const Error3& value) {
  error.r[dy][dx + 1] += value.r;
  error.g[dy][dx + 1] += value.g;
  error.b[dy][dx + 1] += value.b;
}
template <int kHeight>
Error3 At(const TrialError<kHeight>& error, int dy, int dx) {
  return {error.r[dy][dx + 1], error.g[dy][dx + 1], error.b[dy][dx + 1]};
}
inline Error3 Plus(const Error3& x, const Error3& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b};
}
inline Error3 Scaled(float k, const Error3& x) {
  return {k * x.r, k * x.g, k * x.b};
}

// The pixels of a cell of kHeight lines as four floats each.
template <int kHeight>
using CellFloats = Float4[static_cast<std::size_t>(kCellSize) * kHeight];

// Floyd-Steinberg with every candidate at once. The error for the next
// pixel and for the three pixels below stays in registers until no pixel
// of the row adds to it any more.
template <int kHeight>
[[gnu::noinline]] void DiffuseFloydSteinberg(
    const TapShares<kHeight>& shares, const CellFloats<kHeight>& cell,
    const TrialColours& colours, TrialError<kHeight>& error,
    std::array<Rows<kHeight>, kDitherCandidates>& second) {
  const Error3 none = {Splat(0), Splat(0), Splat(0)};
  for (int dy = 0; dy < kHeight; ++dy) {
    Int4 bits = {0, 0, 0, 0};
    Error3 right = none;
    Error3 below_left = none;
    Error3 below = none;
    for (int dx = 0; dx < kCellSize; ++dx) {
      const int p = dy * kCellSize + dx;
      const Error3 miss =
          Quantise(cell[p], Plus(At(error, dy, dx), right), colours, dx, bits);
      const std::array<float, kMostTaps>& share =
          shares[static_cast<std::size_t>(p)];
      right = Scaled(share[0], miss);
      Add(error, dy + 1, dx - 1, Plus(below_left, Scaled(share[1], miss)));
      below_left = Plus(below, Scaled(share[2], miss));
      below = Scaled(share[3], miss);
    }
    Add(error, dy, kCellSize, right);
    Add(error, dy + 1, kCellSize - 1, below_left);
    Add(error, dy + 1, kCellSize, below);
    for (int c = 0; c < kDitherCandidates; ++c) {
      second[static_cast<std::size_t>(c)][static_cast<std::size_t>(dy)] =
          static_cast<std::uint8_t>(bits[c]);
    }
  }
}

// Atkinson's kernel likewise: two pixels ahead, three below, one two rows
// down.
template <int kHeight>
void DiffuseAtkinson(const TapShares<kHeight>& shares,
                     const CellFloats<kHeight>& cell,
                     const TrialColours& colours, TrialError<kHeight>& error,
                     std::array<Rows<kHeight>, kDitherCandidates>& second) {
  const Error3 none = {Splat(0), Splat(0), Splat(0)};
  for (int dy = 0; dy < kHeight; ++dy) {
    Int4 bits = {0, 0, 0, 0};
    Error3 next = none;
    Error3 after_next = none;
    Error3 below_left = none;
    Error3 below = none;
    for (int dx = 0; dx < kCellSize; ++dx) {
      const int p = dy * kCellSize + dx;
      const Error3 miss =
          Quantise(cell[p], Plus(At(error, dy, dx), next), colours, dx, bits);
      const std::array<float, kMostTaps>& share =
          shares[static_cast<std::size_t>(p)];
      next = Plus(after_next, Scaled(share[0], miss));
      after_next = Scaled(share[1], miss);
      Add(error, dy + 1, dx - 1, Plus(below_left, Scaled(share[2], miss)));
      below_left = Plus(below, Scaled(share[3], miss));
      below = Scaled(share[4], miss);
      Add(error, dy + 2, dx, Scaled(share[5], miss));
    }
    Add(error, dy, kCellSize, next);
    Add(error, dy, kCellSize + 1, after_next);
    Add(error, dy + 1, kCellSize - 1, below_left);
    Add(error, dy + 1, kCellSize, below);
    for (int c = 0; c < kDitherCandidates; ++c) {
      second[static_cast<std::size_t>(c)][static_cast<std::size_t>(dy)] =
          static_cast<std::uint8_t>(bits[c]);
    }
  }
}

}  // namespace morvane::spectrum::colour_engine
