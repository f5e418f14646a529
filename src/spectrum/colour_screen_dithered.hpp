#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_cells.hpp"
#include "spectrum/colour_options.hpp"
#include "spectrum/colour_screen_blur.hpp"
#include "spectrum/colour_screen_common.hpp"
#include "spectrum/colour_screen_diffusion.hpp"
#include "spectrum/ordered_dither.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/screen_kind.hpp"

// Part of colour_screen.cpp, which alone includes it (see there why): the
// dithered conversion.
namespace morvane::spectrum::colour_engine {

// Makes a screen of cells of kHeight lines, cell by cell in reading order.
// For each cell the few colourings that MixtureCandidates puts first are
// each dithered, with the error carried in from the cells before; each
// result is judged by how far its pixels, blurred as the eye blurs them,
// with the cells already made around it and the picture itself where the
// cells are still to come, lie from the picture blurred alike (the sum of
// OKLab distances). The best is kept and its error goes on to the cells
// after it.
template <int kHeight>
class DitheredScreen {
 public:
  DitheredScreen(LinearImage picture, Dither dither, BrightMode mode,
                 const ScreenKind& kind)
      : shown_(std::move(picture)),
        dither_(dither),
        mode_(mode),
        kind_(kind),
        tables_(Tables<kHeight>::Get()),
        shares_(dither == Dither::kAtkinson
                    ? Shares<Atkinson, kHeight>()
                    : Shares<FloydSteinberg, kHeight>()) {
    BlurTarget();
  }

  AttributedScreen Convert() {
    AttributedScreen screen(kind_);
    for (int row = 0; row < kCellRowCount; ++row) {
      // The error below the last cell row moves up to the top of the band.
      for (int dy = 0; dy < Error::kRows; ++dy) {
        for (int x = 0; x < kBandWidth; ++x) {
          band_[dy][x] =
              dy + kHeight < Error::kRows ? band_[dy + kHeight][x] : Splat(0);
        }
      }
      for (int column = 0; column < kCellColumns; ++column) {
        ConvertCell(screen, column, row);
      }
    }
    return screen;
  }

 private:
  static constexpr int kCellRowCount = kScreenHeight / kHeight;
  static constexpr int kCellPixelCount = kCellSize * kHeight;
  static constexpr int kJudgedRows = Judged<kHeight>::kCount;
  static constexpr int kJudgedColumns = JudgedColumns::kCount;
  using DownPlaces = Places<kHeight>;
  using Error = TrialError<kHeight>;
  using Planes = JudgedPlanes<kHeight>;
  using CellRows = Rows<kHeight>;

  // The error band: the rows of one cell row and the two below, with a
  // margin of two columns each side so that no tap leaves it.
  static constexpr int kBandMargin = 2;
  static constexpr int kBandWidth = kScreenWidth + 2 * kBandMargin;

  static std::size_t CellOf(int column, int row) {
    return static_cast<std::size_t>(row) * kCellColumns +
           static_cast<std::size_t>(column);
  }

  Float4 ShownAt(int x, int y) const { return ToFloat4(shown_.at(x, y)); }
  const Linear* ShownRow(int x, int y) const { return &shown_.at(x, y); }

  // Seven taps of the blur over `from`, `stride` apart.
  Float4 Blur7(const Float4* from, std::ptrdiff_t stride) const {
    return (tables_.kernel[0] * from[0] +
            tables_.kernel[6] * from[6 * stride]) +
           (tables_.kernel[1] * from[stride] +
            tables_.kernel[5] * from[5 * stride]) +
           (tables_.kernel[2] * from[2 * stride] +
            tables_.kernel[4] * from[4 * stride]) +
           tables_.kernel[3] * from[3 * stride];
  }

  // The picture blurred, in OKLab, at every judged pixel of the screen. The
  // rows blurred across are kept in a ring of the eight a judged row needs.
  void BlurTarget() {
    constexpr int kColumns = kScreenWidth / 2;
    constexpr int kPadded = kScreenWidth + 2 * kBlurRadius;
    constexpr int kRing = 8;
    std::array<std::array<Float4, kColumns>, kRing> across;
    std::array<Float4, kPadded> line;
    int blurred = -1;  // the last row blurred across
    const auto blur_across = [&](int y) {
      const Linear* row = ShownRow(0, y);
      for (int x = 0; x < kBlurRadius; ++x) {
        line[static_cast<std::size_t>(x)] = ToFloat4(row[0]);
        line[static_cast<std::size_t>(kPadded - 1 - x)] =
            ToFloat4(row[kScreenWidth - 1]);
      }
      for (int x = 0; x < kScreenWidth; ++x) {
        line[static_cast<std::size_t>(x) + kBlurRadius] = ToFloat4(row[x]);
      }
      std::array<Float4, kColumns>& to =
          across[static_cast<std::size_t>(y % kRing)];
      for (int i = 0; i < kColumns; ++i) {
        to[static_cast<std::size_t>(i)] =
            Blur7(&line[2 * static_cast<std::size_t>(i) + 1], 1);
      }
    };
    target_.resize(static_cast<std::size_t>(kCellColumns) * kCellRowCount);
    for (int row = 0; row < kCellRowCount; ++row) {
      for (int j = 0; j < kJudgedRows; ++j) {
        const int y = row * kHeight + Judged<kHeight>::Offset(j);
        const Float4* rows[kBlurTaps];
        for (int k = 0; k < kBlurTaps; ++k) {
          const int from =
              std::clamp(y + k - kBlurRadius, 0, kScreenHeight - 1);
          while (blurred < from) blur_across(++blurred);
          rows[k] = across[static_cast<std::size_t>(from % kRing)].data();
        }
        for (int column = 0; column < kCellColumns; ++column) {
          // The four judged pixels' cone responses, then one lane each.
          Float4 lms[kJudgedColumns];
          for (int i = 0; i < kJudgedColumns; ++i) {
            const int at = column * kJudgedColumns + i;
            const Float4 sum = (tables_.kernel[0] * rows[0][at] +
                                tables_.kernel[6] * rows[6][at]) +
                               (tables_.kernel[1] * rows[1][at] +
                                tables_.kernel[5] * rows[5][at]) +
                               (tables_.kernel[2] * rows[2][at] +
                                tables_.kernel[4] * rows[4][at]) +
                               tables_.kernel[3] * rows[3][at];
            lms[i] = ToLms(sum);
          }
          static_assert(kJudgedColumns == 4);
          const Float4 cone[3] = {
              Float4{lms[0][0], lms[1][0], lms[2][0], lms[3][0]},
              Float4{lms[0][1], lms[1][1], lms[2][1], lms[3][1]},
              Float4{lms[0][2], lms[1][2], lms[2][2], lms[3][2]}};
          Planes& lab = target_[CellOf(column, row)];
          ToOklab4(cone, lab.x[j], lab.y[j], lab.z[j]);
        }
      }
    }
  }

  // Whether no pixel of the cell has chroma (the picture's own pixels: a
  // fine pattern of colours can blur to grey).
  static bool Neutral(const CellFloats<kHeight>& cell) {
    Float4 chroma = Splat(0);
    for (int p = 0; p < kCellPixelCount; p += 4) {
      // The four pixels' cone responses, then one lane each.
      Float4 lms[4];
      for (int k = 0; k < 4; ++k) lms[k] = ToLms(cell[p + k]);
      const Float4 cone[3] = {
          Float4{lms[0][0], lms[1][0], lms[2][0], lms[3][0]},
          Float4{lms[0][1], lms[1][1], lms[2][1], lms[3][1]},
          Float4{lms[0][2], lms[1][2], lms[2][2], lms[3][2]}};
      Float4 l;
      Float4 a;
      Float4 b;
      ToOklab4(cone, l, a, b);
      chroma = Max4(chroma, a * a + b * b);
    }
    return std::max(std::max(chroma[0], chroma[1]),
                    std::max(chroma[2], chroma[3])) <
           kNeutralChroma * kNeutralChroma;
  }

  // The blur, at the cell's judged pixels, of everything around the cell:
  // the cells made already and the picture where cells are still to come,
  // the cell's own pixels (and those they stand for past the screen's edge)
  // left out. In cone responses, where the cell's colours are added to it.
  Planes BlurSurroundings(int x0, int y0, int h, int v) const {
    constexpr int kWindow = kHeight + 2 * kBlurRadius;
    const auto& across_taps = tables_.surrounding[h];
    Float4 across[kWindow][kJudgedColumns];
    for (int wy = 0; wy < kWindow; ++wy) {
      const int dy = tables_.window_rows[v][wy];
      const Linear* row = ShownRow(x0, y0 + dy);
      // In the cell's own rows the taps on the cell are left out.
      const float(*weights)[kBlurTaps] =
          dy >= 0 && dy < kHeight ? across_taps.outside : across_taps.all;
      for (int i = 0; i < kJudgedColumns; ++i) {
        const int* column = across_taps.column[i];
        const float* weight = weights[i];
        const auto at = [row, column](int k) {
          return ToFloat4(row[column[k]]);
        };
        across[wy][i] = (weight[0] * at(0) + weight[6] * at(6)) +
                        (weight[1] * at(1) + weight[5] * at(5)) +
                        (weight[2] * at(2) + weight[4] * at(4)) +
                        weight[3] * at(3);
      }
    }
    Planes lms;
    for (int j = 0; j < kJudgedRows; ++j) {
      for (int i = 0; i < kJudgedColumns; ++i) {
        const Float4 cone = ToLms(
            Blur7(&across[Judged<kHeight>::Offset(j)][i], kJudgedColumns));
        lms.x[j][i] = cone[0];
        lms.y[j][i] = cone[1];
        lms.z[j][i] = cone[2];
      }
    }
    return lms;
  }

  void Ordered(const CellFloats<kHeight>& cell, int y0,
               const Colouring& colouring, CellRows& second) const {
    const Float4 first = tables_.palette[colouring.FirstIndex()];
    const Float4 along = tables_.palette[colouring.SecondIndex()] - first;
    const float length = Sum3(along * along);
    for (int dy = 0; dy < kHeight; ++dy) {
      std::uint8_t bits = 0;
      for (int dx = 0; dx < kCellSize; ++dx) {
        const float position =
            Sum3((cell[dy * kCellSize + dx] - first) * along);
        // The cell starts on a multiple of 8, so dx is its column in the
        // pattern.
        const bool is_second =
            length > 0 && position > BayerThreshold(dx, y0 + dy) * length;
        bits = static_cast<std::uint8_t>(bits | is_second << dx);
      }
      second[static_cast<std::size_t>(dy)] = bits;
    }
  }

  // The sum of the OKLab distances between the picture blurred and the cell
  // blurred with its surroundings, at the judged pixels, when the pixels set
  // in `second` show the colouring's second colour and the others its first.
  float Judge(const Planes& surroundings, const Planes& target,
              const Float4 (&own)[kJudgedRows],
              const AxisWeights<kHeight>& down,
              const Float4 (&pattern_blur)[256], const Colouring& colouring,
              const CellRows& second) const {
    const Float4 first = tables_.palette_lms[colouring.FirstIndex()];
    const Float4 step = tables_.palette_lms[colouring.SecondIndex()] - first;
    Float4 row_blur[kHeight];
    for (int row = 0; row < kHeight; ++row) {
      row_blur[row] = pattern_blur[second[static_cast<std::size_t>(row)]];
    }
    Float4 total = Splat(0);
    for (int j = 0; j < kJudgedRows; ++j) {
      // How much of the second colour the blur at each judged pixel holds,
      // summed two rows at a time.
      const float* weight = down.weight[j];
      Float4 share = weight[0] * row_blur[0];
      if constexpr (kHeight > 1) {
        share += weight[1] * row_blur[1];
        for (int row = 2; row < kHeight; row += 2) {
          share +=
              weight[row] * row_blur[row] + weight[row + 1] * row_blur[row + 1];
        }
      }
      const Float4 cone[3] = {
          surroundings.x[j] + own[j] * first[0] + share * step[0],
          surroundings.y[j] + own[j] * first[1] + share * step[1],
          surroundings.z[j] + own[j] * first[2] + share * step[2]};
      Float4 l;
      Float4 a;
      Float4 b;
      ToOklab4(cone, l, a, b);
      l -= target.x[j];
      a -= target.y[j];
      b -= target.z[j];
      total += Sqrt4(l * l + a * a + b * b);
    }
    return total[0] + total[1] + total[2] + total[3];
  }

  void ConvertCell(AttributedScreen& screen, int column, int row) {
    const int x0 = column * kCellSize;
    const int y0 = row * kHeight;
    CellFloats<kHeight> cell;
    for (int p = 0; p < kCellPixelCount; ++p) {
      cell[p] = ShownAt(x0 + p % kCellSize, y0 + p / kCellSize);
    }
    const Candidates candidates =
        MixtureCandidates(MomentsOf(cell), mode_, Neutral(cell));
    const int count = candidates.count;
    const int h = AcrossPlaces::Of(column, kCellColumns);
    const int v = DownPlaces::Of(row, kCellRowCount);

    std::array<CellRows, kDitherCandidates> second{};
    Error error;
    const bool diffuses = dither_ != Dither::kOrdered;
    if (diffuses) {
      for (int dy = 0; dy < Error::kRows; ++dy) {
        for (int dx = 0; dx < Error::kColumns; ++dx) {
          const Float4& from = band_[dy][x0 - 1 + dx + kBandMargin];
          error.r[dy][dx] = Splat(from[0]);
          error.g[dy][dx] = Splat(from[1]);
          error.b[dy][dx] = Splat(from[2]);
        }
      }
      // Lanes past the candidates repeat the first.
      TrialColours colours;
      for (int c = 0; c < kDitherCandidates; ++c) {
        const Colouring& colouring =
            candidates.items[static_cast<std::size_t>(c < count ? c : 0)];
        const Float4 first = tables_.palette[colouring.FirstIndex()];
        const Float4 step = tables_.palette[colouring.SecondIndex()] - first;
        for (int channel = 0; channel < 3; ++channel) {
          colours.first[channel][c] = first[channel];
          colours.step[channel][c] = step[channel];
        }
        colours.half[c] = 0.5f * Sum3(step * step);
      }
      const TapShares<kHeight>& shares =
          shares_[static_cast<std::size_t>(h)][static_cast<std::size_t>(v)];
      if (dither_ == Dither::kAtkinson) {
        DiffuseAtkinson<kHeight>(shares, cell, colours, error, second);
      } else {
        DiffuseFloydSteinberg<kHeight>(shares, cell, colours, error, second);
      }
    } else {
      for (int c = 0; c < count; ++c) {
        Ordered(cell, y0, candidates.items[static_cast<std::size_t>(c)],
                second[static_cast<std::size_t>(c)]);
      }
    }

    int best = 0;
    if (count > 1) {
      const Planes surroundings = BlurSurroundings(x0, y0, h, v);
      Float4 own[kJudgedRows];  // the blur's weight on the cell itself
      for (int j = 0; j < kJudgedRows; ++j) {
        for (int i = 0; i < kJudgedColumns; ++i) {
          own[j][i] = tables_.down[v].sum[j] * tables_.across[h].sum[i];
        }
      }
      const Planes& target = target_[CellOf(column, row)];
      float best_score = std::numeric_limits<float>::infinity();
      for (int c = 0; c < count; ++c) {
        const float score = Judge(surroundings, target, own, tables_.down[v],
                                  tables_.pattern_blur[h],
                                  candidates.items[static_cast<std::size_t>(c)],
                                  second[static_cast<std::size_t>(c)]);
        if (score < best_score) {
          best_score = score;
          best = c;
        }
      }
    }

    const Colouring& chosen = candidates.items[static_cast<std::size_t>(best)];
    const CellRows& kept = second[static_cast<std::size_t>(best)];
    for (int dy = 0; dy < kHeight; ++dy) {
      for (int dx = 0; dx < kCellSize; ++dx) {
        Put(shown_.at(x0 + dx, y0 + dy),
            tables_.palette[(kept[static_cast<std::size_t>(dy)] >> dx) & 1
                                ? chosen.SecondIndex()
                                : chosen.FirstIndex()]);
      }
    }
    if (diffuses) {
      // What the cells after this one read: the two columns to the right in
      // the cell's rows, and the two rows below.
      const auto keep = [&](int dy, int dx) {
        band_[dy][x0 - 1 + dx + kBandMargin] =
            Float4{error.r[dy][dx][best], error.g[dy][dx][best],
                   error.b[dy][dx][best], 0};
      };
      for (int dy = 0; dy < kHeight; ++dy) {
        keep(dy, kCellSize + 1);
        keep(dy, kCellSize + 2);
      }
      for (int dy = kHeight; dy < Error::kRows; ++dy) {
        for (int dx = 0; dx < Error::kColumns; ++dx) keep(dy, dx);
      }
    }
    StoreCell<kHeight>(screen, column, row, chosen, kept);
  }

  // The screen made so far, and the picture where it is still to come.
  LinearImage shown_;
  Dither dither_;
  BrightMode mode_;
  ScreenKind kind_;
  const Tables<kHeight>& tables_;
  const PlaceShares<kHeight>& shares_;
  Float4 band_[Error::kRows][kBandWidth] = {};
  std::vector<Planes> target_;  // the picture blurred, per cell
};

}  // namespace morvane::spectrum::colour_engine
