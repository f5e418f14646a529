#include "spectrum/colour_screen.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "spectrum/colour_cells.hpp"
#include "spectrum/exact_picture.hpp"
#include "spectrum/ordered_dither.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {
namespace {

// A linear colour in one move, and back: both are four floats.
Float4 ToFloat4(const Linear& colour) {
  Float4 value;
  std::memcpy(&value, &colour, sizeof value);
  return value;
}
void Put(Linear& colour, Float4 value) {
  std::memcpy(static_cast<void*>(&colour), &value, sizeof value);
}

// Writes a cell's attribute and pixels; `second` holds the pixel rows, bit x
// of row y set where pixel x, y shows the colouring's second colour.
void StoreCell(AttributedScreen& screen, int column, int row,
               const Colouring& colouring,
               const std::array<std::uint8_t, kCellSize>& second) {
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
  for (int y = 0; y < kCellSize; ++y) {
    screen.display[ScreenLineOffset(static_cast<std::size_t>(row) * kCellSize +
                                    static_cast<std::size_t>(y)) +
                   static_cast<std::size_t>(column)] =
        two ? static_cast<std::uint8_t>(
                  ~kReversed[second[static_cast<std::size_t>(y)]])
            : 0;
  }
}

AttributedScreen UnditheredScreen(const LinearImage& picture, BrightMode mode) {
  AttributedScreen screen;
  for (int row = 0; row < kCellRows; ++row) {
    for (int column = 0; column < kCellColumns; ++column) {
      const FlatChoice choice =
          BestFlatColouring(CellLabOf(ReadCell(picture, column, row)), mode);
      StoreCell(screen, column, row, choice.colouring, choice.second);
    }
  }
  return screen;
}

// The blur by which a screen is judged: a Gaussian of sigma 1 pixel, cut at
// 3, the screen's edge pixels standing for those beyond it.
constexpr int kBlurRadius = 3;
constexpr int kBlurTaps = 2 * kBlurRadius + 1;
std::array<float, kBlurTaps> BlurKernel() {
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

// A cell is judged at 16 of its pixels, the odd columns of its odd rows:
// the blur varies slowly enough that the rest add little.
constexpr int kJudgedPerAxis = kCellSize / 2;
constexpr int JudgedOffset(int i) { return 2 * i + 1; }

// What the blur at the judged pixels takes from the cell's own pixels along
// one axis: weight[i][j] from the cell's pixel j at its judged pixel i, and
// the sum over j. A cell at the screen's edge also stands in for the pixels
// beyond it.
struct AxisWeights {
  float weight[kJudgedPerAxis][kCellSize] = {};
  float sum[kJudgedPerAxis] = {};
};

AxisWeights AxisWeightsFor(int start, int length,
                           const std::array<float, kBlurTaps>& kernel) {
  AxisWeights axis;
  for (int i = 0; i < kJudgedPerAxis; ++i) {
    for (std::size_t k = 0; k < kernel.size(); ++k) {
      const int at = std::clamp(start + JudgedOffset(i) + static_cast<int>(k) -
                                    kBlurRadius,
                                0, length - 1) -
                     start;
      if (at < 0 || at >= kCellSize) continue;
      const float weight = kernel[k];
      axis.weight[i][at] += weight;
      axis.sum[i] += weight;
    }
  }
  return axis;
}

std::size_t CellOf(int column, int row) {
  return static_cast<std::size_t>(row) * kCellColumns +
         static_cast<std::size_t>(column);
}

// A cell's place along an axis: first, between, or last. The blur and the
// error diffusion differ only at the screen's edges.
constexpr int kPlaces = 3;
int PlaceOf(int cell, int cells) {
  return cell == 0 ? 0 : cell == cells - 1 ? 2 : 1;
}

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
constexpr int kMostTaps = 6;

// How much of a pixel's error each tap passes on, for every pixel of a cell.
using TapShares = std::array<std::array<float, kMostTaps>, kCellPixels>;

// The shares in a cell at x0, y0: what would fall on the cell to the left,
// made already, goes to the other taps; what would fall off the screen is
// dropped.
template <typename Kernel>
TapShares SharesFor(int x0, int y0) {
  constexpr std::size_t kTaps = Kernel::kTaps.size();
  TapShares shares{};
  for (int dy = 0; dy < kCellSize; ++dy) {
    for (int dx = 0; dx < kCellSize; ++dx) {
      float on_screen = 0;
      float open = 0;
      std::array<bool, kTaps> is_open{};
      for (std::size_t k = 0; k < kTaps; ++k) {
        const Tap& tap = Kernel::kTaps[k];
        const int x = x0 + dx + tap.dx;
        const int y = y0 + dy + tap.dy;
        const bool inside = x >= 0 && x < kScreenWidth && y < kScreenHeight;
        is_open[k] = inside && !(dx + tap.dx < 0 && dy + tap.dy < kCellSize);
        if (inside) on_screen += tap.weight;
        if (is_open[k]) open += tap.weight;
      }
      for (std::size_t k = 0; k < kTaps; ++k) {
        shares[static_cast<std::size_t>(dy) * kCellSize +
               static_cast<std::size_t>(dx)][k] =
            is_open[k] ? Kernel::kTaps[k].weight * on_screen / open : 0;
      }
    }
  }
  return shares;
}

// The first pixel of a cell at a place: the first cell, the second (for
// any between), or the last.
int PlaceStart(int place, int cells) {
  return (place == 0 ? 0 : place == 1 ? 1 : cells - 1) * kCellSize;
}

Float4 ToLms(Float4 c) {
  return Float4{Sum3(c * Float4{kLinearToLms[0][0], kLinearToLms[0][1],
                                kLinearToLms[0][2], 0}),
                Sum3(c * Float4{kLinearToLms[1][0], kLinearToLms[1][1],
                                kLinearToLms[1][2], 0}),
                Sum3(c * Float4{kLinearToLms[2][0], kLinearToLms[2][1],
                                kLinearToLms[2][2], 0}),
                0};
}

// The tables the dithered conversion judges by, the same for every
// picture: made once.
struct Tables {
  std::array<float, kBlurTaps> kernel;
  Float4 palette[kPaletteSize];
  Float4 palette_lms[kPaletteSize];
  // By a cell's place along each axis.
  AxisWeights across[kPlaces];
  AxisWeights down[kPlaces];
  // The blur across, at the judged columns, of each row pattern of second
  // colours (bit x for pixel x).
  Float4 pattern_blur[kPlaces][256];
  // For the blur of a cell's surroundings, by the cell's place: the columns
  // (from the cell's left edge, the screen's edges repeating) that each
  // judged pixel's taps fall on, with the kernel's weights, and with the
  // weights of the taps that fall inside the cell taken out; and the rows
  // around the cell (from its top edge).
  struct SurroundingTaps {
    int column[kJudgedPerAxis][kBlurTaps];
    float all[kJudgedPerAxis][kBlurTaps];
    float outside[kJudgedPerAxis][kBlurTaps];
  };
  SurroundingTaps surrounding[kPlaces];
  int window_rows[kPlaces][kCellSize + 2 * kBlurRadius];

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
    for (int place = 0; place < kPlaces; ++place) {
      const int x0 = PlaceStart(place, kCellColumns);
      const int y0 = PlaceStart(place, kCellRows);
      across[place] = AxisWeightsFor(x0, kScreenWidth, kernel);
      down[place] = AxisWeightsFor(y0, kScreenHeight, kernel);
      for (int pattern = 0; pattern < 256; ++pattern) {
        Float4& blur = pattern_blur[place][pattern];
        blur = Splat(0);
        for (int i = 0; i < kJudgedPerAxis; ++i) {
          for (int j = 0; j < kCellSize; ++j) {
            if ((pattern >> j) & 1) blur[i] += across[place].weight[i][j];
          }
        }
      }
      SurroundingTaps& taps = surrounding[place];
      for (int i = 0; i < kJudgedPerAxis; ++i) {
        for (int k = 0; k < kBlurTaps; ++k) {
          const int x = std::clamp(x0 + JudgedOffset(i) + k - kBlurRadius, 0,
                                   kScreenWidth - 1) -
                        x0;
          taps.column[i][k] = x;
          taps.all[i][k] = kernel[static_cast<std::size_t>(k)];
          taps.outside[i][k] = x >= 0 && x < kCellSize ? 0 : taps.all[i][k];
        }
      }
      for (int wy = 0; wy < kCellSize + 2 * kBlurRadius; ++wy) {
        window_rows[place][wy] =
            std::clamp(y0 + wy - kBlurRadius, 0, kScreenHeight - 1) - y0;
      }
    }
  }
};

// The tap shares of a kernel for each place of a cell, made once.
using PlaceShares = std::array<std::array<TapShares, kPlaces>, kPlaces>;
template <typename Kernel>
const PlaceShares& Shares() {
  static const PlaceShares shares = [] {
    PlaceShares made{};
    for (int h = 0; h < kPlaces; ++h) {
      for (int v = 0; v < kPlaces; ++v) {
        made[static_cast<std::size_t>(h)][static_cast<std::size_t>(v)] =
            SharesFor<Kernel>(PlaceStart(h, kCellColumns),
                              PlaceStart(v, kCellRows));
      }
    }
    return made;
  }();
  return shares;
}

// Makes the screen cell by cell in reading order. For each cell the few
// colourings that MixtureCandidates puts first are each dithered, with the
// error carried in from the cells before; each result is judged by how far
// its pixels, blurred as the eye blurs them, with the cells already made
// around it and the picture itself where the cells are still to come, lie
// from the picture blurred alike (the sum of OKLab distances). The best is
// kept and its error goes on to the cells after it.
class DitheredScreen {
 public:
  DitheredScreen(LinearImage picture, Dither dither, BrightMode mode)
      : shown_(std::move(picture)),
        dither_(dither),
        mode_(mode),
        tables_(Tables::Get()),
        shares_(dither == Dither::kAtkinson ? Shares<Atkinson>()
                                            : Shares<FloydSteinberg>()) {
    BlurTarget();
  }

  AttributedScreen Convert() {
    AttributedScreen screen;
    for (int row = 0; row < kCellRows; ++row) {
      // The error below the last cell row moves up to the top of the band.
      for (int dy = 0; dy < TrialError::kRows; ++dy) {
        for (int x = 0; x < kBandWidth; ++x) {
          band_[dy][x] = dy + kCellSize < TrialError::kRows
                             ? band_[dy + kCellSize][x]
                             : Splat(0);
        }
      }
      for (int column = 0; column < kCellColumns; ++column) {
        ConvertCell(screen, column, row);
      }
    }
    return screen;
  }

 private:
  // The error band: the rows of one cell row and the two below, with a
  // margin of two columns each side so that no tap leaves it.
  static constexpr int kBandMargin = 2;
  static constexpr int kBandWidth = kScreenWidth + 2 * kBandMargin;

  // The part of the band a cell's dither reads and writes (its rows and the
  // two below, its columns and one more to the left and two to the right),
  // for every candidate at once: lane c of each Float4 is candidate c's.
  struct TrialError {
    static constexpr int kRows = kCellSize + 2;
    static constexpr int kColumns = kCellSize + 3;
    Float4 r[kRows][kColumns];
    Float4 g[kRows][kColumns];
    Float4 b[kRows][kColumns];
  };

  // The candidates' colours, lane c candidate c's: the first colour, the
  // step to the second, and half the step's squared length.
  struct TrialColours {
    Float4 first[3];
    Float4 step[3];
    Float4 half;
  };

  // One cell's values at its judged pixels, one array per coordinate, four
  // pixels of a judged row to a Float4.
  struct JudgedPlanes {
    Float4 x[kJudgedPerAxis];
    Float4 y[kJudgedPerAxis];
    Float4 z[kJudgedPerAxis];
  };

  using Rows = std::array<std::uint8_t, kCellSize>;

  // OKLab of four colours given in cone responses, one Float4 per cone.
  static void ToOklab4(const Float4 (&cone)[3], Float4& l, Float4& a,
                       Float4& b) {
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
    target_.resize(static_cast<std::size_t>(kCellColumns) * kCellRows);
    for (int row = 0; row < kCellRows; ++row) {
      for (int j = 0; j < kJudgedPerAxis; ++j) {
        const int y = row * kCellSize + JudgedOffset(j);
        const Float4* rows[kBlurTaps];
        for (int k = 0; k < kBlurTaps; ++k) {
          const int from =
              std::clamp(y + k - kBlurRadius, 0, kScreenHeight - 1);
          while (blurred < from) blur_across(++blurred);
          rows[k] = across[static_cast<std::size_t>(from % kRing)].data();
        }
        for (int column = 0; column < kCellColumns; ++column) {
          // The four judged pixels' cone responses, then one lane each.
          Float4 lms[kJudgedPerAxis];
          for (int i = 0; i < kJudgedPerAxis; ++i) {
            const int at = column * kJudgedPerAxis + i;
            const Float4 sum = (tables_.kernel[0] * rows[0][at] +
                                tables_.kernel[6] * rows[6][at]) +
                               (tables_.kernel[1] * rows[1][at] +
                                tables_.kernel[5] * rows[5][at]) +
                               (tables_.kernel[2] * rows[2][at] +
                                tables_.kernel[4] * rows[4][at]) +
                               tables_.kernel[3] * rows[3][at];
            lms[i] = ToLms(sum);
          }
          static_assert(kJudgedPerAxis == 4);
          const Float4 cone[3] = {
              Float4{lms[0][0], lms[1][0], lms[2][0], lms[3][0]},
              Float4{lms[0][1], lms[1][1], lms[2][1], lms[3][1]},
              Float4{lms[0][2], lms[1][2], lms[2][2], lms[3][2]}};
          JudgedPlanes& lab = target_[CellOf(column, row)];
          ToOklab4(cone, lab.x[j], lab.y[j], lab.z[j]);
        }
      }
    }
  }

  // The blur, at the cell's judged pixels, of everything around the cell:
  // the cells made already and the picture where cells are still to come,
  // the cell's own pixels (and those they stand for past the screen's edge)
  // left out. In cone responses, where the cell's colours are added to it.
  JudgedPlanes BlurSurroundings(int x0, int y0, int h, int v) const {
    constexpr int kWindow = kCellSize + 2 * kBlurRadius;
    const Tables::SurroundingTaps& across_taps = tables_.surrounding[h];
    Float4 across[kWindow][kJudgedPerAxis];
    for (int wy = 0; wy < kWindow; ++wy) {
      const int dy = tables_.window_rows[v][wy];
      const Linear* row = ShownRow(x0, y0 + dy);
      // In the cell's own rows the taps on the cell are left out.
      const float(*weights)[kBlurTaps] =
          dy >= 0 && dy < kCellSize ? across_taps.outside : across_taps.all;
      for (int i = 0; i < kJudgedPerAxis; ++i) {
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
    JudgedPlanes lms;
    for (int j = 0; j < kJudgedPerAxis; ++j) {
      for (int i = 0; i < kJudgedPerAxis; ++i) {
        const Float4 cone =
            ToLms(Blur7(&across[JudgedOffset(j)][i], kJudgedPerAxis));
        lms.x[j][i] = cone[0];
        lms.y[j][i] = cone[1];
        lms.z[j][i] = cone[2];
      }
    }
    return lms;
  }

  // One channel's error for every candidate, lane c candidate c's.
  struct Error3 {
    Float4 r;
    Float4 g;
    Float4 b;
  };

  // Quantises one pixel for every candidate at once: the pixel with the
  // error so far added, held inside the colour cube, takes the nearer of
  // its candidate's two colours along the line between them. Sets `bits`'s
  // bit dx in the lanes that take the second colour; gives what each
  // misses by.
  static Error3 Quantise(Float4 pixel, const Error3& carried,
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
    return {miss_r - pick * colours.step[0], miss_g - pick * colours.step[1],
            miss_b - pick * colours.step[2]};
  }

  static void Add(TrialError& error, int dy, int dx, const Error3& value) {
    error.r[dy][dx + 1] += value.r;
    error.g[dy][dx + 1] += value.g;
    error.b[dy][dx + 1] += value.b;
  }
  static Error3 At(const TrialError& error, int dy, int dx) {
    return {error.r[dy][dx + 1], error.g[dy][dx + 1], error.b[dy][dx + 1]};
  }
  static Error3 Plus(const Error3& x, const Error3& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b};
  }
  static Error3 Scaled(float k, const Error3& x) {
    return {k * x.r, k * x.g, k * x.b};
  }

  // Floyd-Steinberg with every candidate at once. The error for the next
  // pixel and for the three pixels below stays in registers until no pixel
  // of the row adds to it any more.
  [[gnu::noinline]] static void DiffuseFloydSteinberg(
      const TapShares& shares, const Float4 (&cell)[kCellPixels],
      const TrialColours& colours, TrialError& error,
      std::array<Rows, kDitherCandidates>& second) {
    const Error3 none = {Splat(0), Splat(0), Splat(0)};
    for (int dy = 0; dy < kCellSize; ++dy) {
      Int4 bits = {0, 0, 0, 0};
      Error3 right = none;
      Error3 below_left = none;
      Error3 below = none;
      for (int dx = 0; dx < kCellSize; ++dx) {
        const int p = dy * kCellSize + dx;
        const Error3 miss = Quantise(cell[p], Plus(At(error, dy, dx), right),
                                     colours, dx, bits);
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
  static void DiffuseAtkinson(const TapShares& shares,
                              const Float4 (&cell)[kCellPixels],
                              const TrialColours& colours, TrialError& error,
                              std::array<Rows, kDitherCandidates>& second) {
    const Error3 none = {Splat(0), Splat(0), Splat(0)};
    for (int dy = 0; dy < kCellSize; ++dy) {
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

  void Ordered(const Float4 (&cell)[kCellPixels], int y0,
               const Colouring& colouring, Rows& second) const {
    const Float4 first = tables_.palette[colouring.FirstIndex()];
    const Float4 along = tables_.palette[colouring.SecondIndex()] - first;
    const float length = Sum3(along * along);
    for (int dy = 0; dy < kCellSize; ++dy) {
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
  float Judge(const JudgedPlanes& surroundings, const JudgedPlanes& target,
              const Float4 (&own)[kJudgedPerAxis], const AxisWeights& down,
              const Float4 (&pattern_blur)[256], const Colouring& colouring,
              const Rows& second) const {
    const Float4 first = tables_.palette_lms[colouring.FirstIndex()];
    const Float4 step = tables_.palette_lms[colouring.SecondIndex()] - first;
    Float4 row_blur[kCellSize];
    for (int row = 0; row < kCellSize; ++row) {
      row_blur[row] = pattern_blur[second[static_cast<std::size_t>(row)]];
    }
    Float4 total = Splat(0);
    for (int j = 0; j < kJudgedPerAxis; ++j) {
      // How much of the second colour the blur at each judged pixel holds.
      const float* weight = down.weight[j];
      const Float4 share = (weight[0] * row_blur[0] + weight[1] * row_blur[1]) +
                           (weight[2] * row_blur[2] + weight[3] * row_blur[3]) +
                           (weight[4] * row_blur[4] + weight[5] * row_blur[5]) +
                           (weight[6] * row_blur[6] + weight[7] * row_blur[7]);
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
    const int y0 = row * kCellSize;
    Float4 cell[kCellPixels];
    for (int p = 0; p < kCellPixels; ++p) {
      cell[p] = ShownAt(x0 + p % kCellSize, y0 + p / kCellSize);
    }
    const Candidates candidates = MixtureCandidates(MomentsOf(cell), mode_);
    const int count = candidates.count;
    const int h = PlaceOf(column, kCellColumns);
    const int v = PlaceOf(row, kCellRows);

    std::array<Rows, kDitherCandidates> second{};
    TrialError error;
    const bool diffuses = dither_ != Dither::kOrdered;
    if (diffuses) {
      for (int dy = 0; dy < TrialError::kRows; ++dy) {
        for (int dx = 0; dx < TrialError::kColumns; ++dx) {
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
      if (dither_ == Dither::kAtkinson) {
        DiffuseAtkinson(
            shares_[static_cast<std::size_t>(h)][static_cast<std::size_t>(v)],
            cell, colours, error, second);
      } else {
        DiffuseFloydSteinberg(
            shares_[static_cast<std::size_t>(h)][static_cast<std::size_t>(v)],
            cell, colours, error, second);
      }
    } else {
      for (int c = 0; c < count; ++c) {
        Ordered(cell, y0, candidates.items[static_cast<std::size_t>(c)],
                second[static_cast<std::size_t>(c)]);
      }
    }

    int best = 0;
    if (count > 1) {
      const JudgedPlanes surroundings = BlurSurroundings(x0, y0, h, v);
      Float4 own[kJudgedPerAxis];  // the blur's weight on the cell itself
      for (int j = 0; j < kJudgedPerAxis; ++j) {
        for (int i = 0; i < kJudgedPerAxis; ++i) {
          own[j][i] = tables_.down[v].sum[j] * tables_.across[h].sum[i];
        }
      }
      const JudgedPlanes& target = target_[CellOf(column, row)];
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
    const Rows& kept = second[static_cast<std::size_t>(best)];
    for (int dy = 0; dy < kCellSize; ++dy) {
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
      for (int dy = 0; dy < kCellSize; ++dy) {
        keep(dy, kCellSize + 1);
        keep(dy, kCellSize + 2);
      }
      for (int dy = kCellSize; dy < TrialError::kRows; ++dy) {
        for (int dx = 0; dx < TrialError::kColumns; ++dx) keep(dy, dx);
      }
    }
    StoreCell(screen, column, row, chosen, kept);
  }

  // The screen made so far, and the picture where it is still to come.
  LinearImage shown_;
  Dither dither_;
  BrightMode mode_;
  const Tables& tables_;
  const PlaceShares& shares_;
  Float4 band_[TrialError::kRows][kBandWidth] = {};
  std::vector<JudgedPlanes> target_;  // the picture blurred, per cell
};

// The conversion with all it calls in this file built into it, so that
// the clones hold it whole.
MORVANE_VECTOR_CLONES [[gnu::flatten]] AttributedScreen Convert(
    LinearImage picture, Dither dither, BrightMode bright) {
  if (dither == Dither::kNone) return UnditheredScreen(picture, bright);
  return DitheredScreen(std::move(picture), dither, bright).Convert();
}

}  // namespace

AttributedScreen ColourScreen(LinearImage picture, Dither dither,
                              BrightMode bright) {
  if (picture.width() != kScreenWidth || picture.height() != kScreenHeight) {
    throw std::invalid_argument("a colour screen is made of 256 x 192 pixels");
  }
  return Convert(std::move(picture), dither, bright);
}

AttributedScreen ConvertToColourScreen(const Picture& picture,
                                       const ColourOptions& options) {
  if (std::optional<AttributedScreen> exact =
          ExactScreen(picture, options.bright)) {
    return *exact;
  }
  return ColourScreen(
      Resized(picture, kScreenWidth, kScreenHeight, options.fit),
      options.dither, options.bright);
}

}  // namespace morvane::spectrum
