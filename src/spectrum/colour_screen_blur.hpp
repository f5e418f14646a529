#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "spectrum/colour_screen_common.hpp"
#include "spectrum/palette_colours.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"

// Part of colour_screen.cpp, which alone includes it (see there why): the
// blur by which the dithered conversion judges a cell, as tables made once.
namespace morvane::spectrum::colour_engine {

inline std::array<float, kBlurTaps> BlurKernel() {
  std::array<float, kBlurTaps> kernel{};
  float total = 0;
  for (std::size_t k = 0; k < kernel.size(); ++k) {
    const auto offset = static_cast<float>(static_cast<int>(k) - kBlurRadius);
    kernel[k] = static_cast<float>(Exp(-0.5f * offset * offset));
    total += kernel[k];
  }
  for (float& weight : kernel) weight /= total;
  return kernel;
}

// A cell is judged at a quarter of its pixels, the odd columns of its odd
// rows (16 of an 8 x 8 cell), and a cell of one line at that line: the blur
// varies slowly enough that the rest add little.
template <int kCellLength>
struct Judged {
  static constexpr int kCount = kCellLength > 1 ? kCellLength / 2 : 1;
  static constexpr int Offset(int i) { return kCellLength > 1 ? 2 * i + 1 : 0; }
};
// Four judged columns, one to each lane of a Float4.
using JudgedColumns = Judged<kCellSize>;
static_assert(JudgedColumns::kCount == 4);

// What the blur at the judged pixels takes from the cell's own pixels along
// one axis: weight[i][j] from the cell's pixel j at its judged pixel i, and
// the sum over j. A cell at the screen's edge also stands in for the pixels
// beyond it.
template <int kCellLength>
struct AxisWeights {
  static constexpr int kJudged = Judged<kCellLength>::kCount;
  float weight[kJudged][kCellLength] = {};
  float sum[kJudged] = {};
};

template <int kCellLength>
AxisWeights<kCellLength> AxisWeightsFor(
    int start, int length, const std::array<float, kBlurTaps>& kernel) {
  AxisWeights<kCellLength> axis;
  for (int i = 0; i < Judged<kCellLength>::kCount; ++i) {
    for (std::size_t k = 0; k < kernel.size(); ++k) {
      const int at = std::clamp(start + Judged<kCellLength>::Offset(i) +
                                    static_cast<int>(k) - kBlurRadius,
                                0, length - 1) -
                     start;
      if (at < 0 || at >= kCellLength) continue;
      const float weight = kernel[k];
      axis.weight[i][at] += weight;
      axis.sum[i] += weight;
    }
  }
  return axis;
}

// One cell's values at its judged pixels, one array per coordinate, the four
// pixels of a judged row to a Float4.
template <int kHeight>
struct JudgedPlanes {
  static constexpr int kRows = Judged<kHeight>::kCount;
  Float4 x[kRows];
  Float4 y[kRows];
  Float4 z[kRows];
};

// The tables the dithered conversion of cells of kHeight lines judges by,
// the same for every picture: made once.
template <int kHeight>
struct Tables {
  using DownPlaces = Places<kHeight>;
  static constexpr int kCellRowCount = kScreenHeight / kHeight;

  std::array<float, kBlurTaps> kernel;
  Float4 palette[kPaletteSize];
  Float4 palette_lms[kPaletteSize];
  // By a cell's place along each axis.
  AxisWeights<kCellSize> across[AcrossPlaces::kCount];
  AxisWeights<kHeight> down[DownPlaces::kCount];
  // The blur across, at the judged columns, of each row pattern of second
  // colours (bit x for pixel x).
  Float4 pattern_blur[AcrossPlaces::kCount][256];
  // For the blur of a cell's surroundings, by the cell's place: the columns
  // (from the cell's left edge, the screen's edges repeating) that each
  // judged pixel's taps fall on, with the kernel's weights, and with the
  // weights of the taps that fall inside the cell taken out; and the rows
  // around the cell (from its top edge).
  struct SurroundingTaps {
    int column[JudgedColumns::kCount][kBlurTaps];
    float all[JudgedColumns::kCount][kBlurTaps];
    float outside[JudgedColumns::kCount][kBlurTaps];
  };
  SurroundingTaps surrounding[AcrossPlaces::kCount];
  int window_rows[DownPlaces::kCount][kHeight + 2 * kBlurRadius];

  static const Tables& Get() {
    static const Tables tables;
    return tables;
  }

 private:
  Tables() : kernel(BlurKernel()) {
    for (int k = 0; k < kPaletteSize; ++k) {
      const Linear colour = PaletteLinear()[static_cast<std::size_t>(k)];
      palette[k] = Float4{colour.r, colour.g, colour.b, 0};
      palette_lms[k] = ToLms(palette[k]);
    }
    for (int place = 0; place < AcrossPlaces::kCount; ++place) {
      const int x0 = AcrossPlaces::Start(place, kCellColumns);
      across[place] = AxisWeightsFor<kCellSize>(x0, kScreenWidth, kernel);
      for (int pattern = 0; pattern < 256; ++pattern) {
        Float4& blur = pattern_blur[place][pattern];
        blur = Splat(0);
        for (int i = 0; i < JudgedColumns::kCount; ++i) {
          for (int j = 0; j < kCellSize; ++j) {
            if ((pattern >> j) & 1) blur[i] += across[place].weight[i][j];
          }
        }
      }
      SurroundingTaps& taps = surrounding[place];
      for (int i = 0; i < JudgedColumns::kCount; ++i) {
        for (int k = 0; k < kBlurTaps; ++k) {
          const int x =
              std::clamp(x0 + JudgedColumns::Offset(i) + k - kBlurRadius, 0,
                         kScreenWidth - 1) -
              x0;
          taps.column[i][k] = x;
          taps.all[i][k] = kernel[static_cast<std::size_t>(k)];
          taps.outside[i][k] = x >= 0 && x < kCellSize ? 0 : taps.all[i][k];
        }
      }
    }
    for (int place = 0; place < DownPlaces::kCount; ++place) {
      const int y0 = DownPlaces::Start(place, kCellRowCount);
      down[place] = AxisWeightsFor<kHeight>(y0, kScreenHeight, kernel);
      for (int wy = 0; wy < kHeight + 2 * kBlurRadius; ++wy) {
        window_rows[place][wy] =
            std::clamp(y0 + wy - kBlurRadius, 0, kScreenHeight - 1) - y0;
      }
    }
  }
};

}  // namespace morvane::spectrum::colour_engine
