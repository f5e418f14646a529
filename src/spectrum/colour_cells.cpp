/*
 * Finds the pairs of palette colours that show a cell best, in two ways. For flat drawing,
 * ReadCell gathers the pixels, CellLabOf turns them into OKLab, and BestFlatColouring tries the
 * allowed pairs with each pixel taking the nearer colour. For dithering, MixtureCandidates needs
 * only the cell's summed moments and ranks the pairs by how well mixtures of their two colours
 * could match. Both go through the same ordered lists from AllowedColourings, which are built once
 * for each BRIGHT mode and then shared.
 */
#include "spectrum/colour_cells.hpp"

#include <algorithm>
#include <limits>

namespace morvane::spectrum {
namespace {

// Starting second at first lists each pair once, 8 * 9 / 2 = 36 for one brightness. kAuto gets 36
// normal and 35 bright ones, 71 in all; the other modes get 36. Normal pairs come first, which
// matters where a tie goes to the earlier one.
Colourings MakeColourings(BrightMode mode) {
  Colourings list;
  for (const bool bright : {false, true}) {
    if (bright ? mode == BrightMode::kOff : mode == BrightMode::kOn) continue;
    for (int first = 0; first < 8; ++first) {
      for (int second = first; second < 8; ++second) {
        // Black alone looks the same with BRIGHT or without.
        if (bright && second == 0 && mode == BrightMode::kAuto) continue;
        list.items[static_cast<std::size_t>(list.count++)] = {first, second,
                                                              bright};
      }
    }
  }
  return list;
}

// A symmetric 3 x 3 matrix: the metric that turns a small step in linear
// light into its squared length in OKLab.
struct Metric {
  float xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;

  Linear Times(Linear v) const {
    return {xx * v.r + xy * v.g + xz * v.b, xy * v.r + yy * v.g + yz * v.b,
            xz * v.r + yz * v.g + zz * v.b};
  }
};

// J'J for the Jacobian J of OKLab at a colour. The cone responses are held
// above a small floor: at black the cube root is infinitely steep.
Metric OklabMetricAt(Linear colour) {
  constexpr float kFloor = 0.002f;
  Float4 cone;
  for (int i = 0; i < 3; ++i) {
    cone[i] = std::max(kFloor, kLinearToLms[i][0] * colour.r +
                                   kLinearToLms[i][1] * colour.g +
                                   kLinearToLms[i][2] * colour.b);
  }
  // The fourth lane carries no cone; 1 keeps the division below away from zero.
  cone[3] = 1;
  const Float4 root = CubeRoot4<2>(cone);
  // The derivative of the cube root of x is 1 / (3 * root * root): for x = 0.125 the root is 0.5
  // and the slope about 1.33.
  const Float4 slope = 1 / (3 * root * root);
  float jacobian[3][3];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The chain rule: linear light to cones, the slope of each cone's cube root, then cones to
      // OKLab.
      jacobian[row][column] =
          kLmsToOklab[row][0] * slope[0] * kLinearToLms[0][column] +
          kLmsToOklab[row][1] * slope[1] * kLinearToLms[1][column] +
          kLmsToOklab[row][2] * slope[2] * kLinearToLms[2][column];
    }
  }
  // The dot product of columns u and v of the Jacobian, which is entry u, v of J'J.
  const auto product = [&jacobian](int u, int v) {
    return jacobian[0][u] * jacobian[0][v] + jacobian[1][u] * jacobian[1][v] +
           jacobian[2][u] * jacobian[2][v];
  };
  return {product(0, 0), product(1, 1), product(2, 2),
          product(0, 1), product(0, 2), product(1, 2)};
}

}  // namespace

const Colourings& AllowedColourings(BrightMode mode) {
  // Built on the first call and never changed, so the references handed out stay valid. The order
  // here must match the indices in the switch.
  static const std::array<Colourings, 3> lists = {
      MakeColourings(BrightMode::kAuto), MakeColourings(BrightMode::kOff),
      MakeColourings(BrightMode::kOn)};
  switch (mode) {
    case BrightMode::kOff:
      return lists[1];
    case BrightMode::kOn:
      return lists[2];
    case BrightMode::kAuto:
      break;
  }
  return lists[0];
}

// Pixels are stored line by line. In cells 4 lines high, pixel 13 of the cell at column 2, row 3
// is at x = 16 + 5 and y = 12 + 1.
CellPixels ReadCell(const LinearImage& picture, int column, int row,
                    int height) {
  CellPixels cell;
  cell.count = kCellSize * height;
  for (int p = 0; p < cell.count; ++p) {
    cell.pixels[static_cast<std::size_t>(p)] = picture.at(
        column * kCellSize + p % kCellSize, row * height + p / kCellSize);
  }
  return cell;
}

namespace {

// The cell's pixels into OKLab, four at a time, for a cell of kPixels.
template <int kPixels>
CellLab CellLabOfPixels(const CellPixels& cell) {
  CellLab lab;
  lab.count = kPixels;
  for (int p = 0; p < kPixels; p += 4) {
    // Lane k belongs to pixel p + k, so a single CubeRoot4 call serves four pixels. This needs
    // kPixels to be a multiple of four.
    Float4 cone[3];
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 4; ++k) {
        const Linear& c = cell.pixels[static_cast<std::size_t>(p) +
                                      static_cast<std::size_t>(k)];
        cone[i][k] = kLinearToLms[i][0] * c.r + kLinearToLms[i][1] * c.g +
                     kLinearToLms[i][2] * c.b;
      }
      cone[i] = CubeRoot4(cone[i]);
    }
    float* planes[3] = {lab.l, lab.a, lab.b};
    for (int i = 0; i < 3; ++i) {
      Store4(planes[i] + p, kLmsToOklab[i][0] * cone[0] +
                                kLmsToOklab[i][1] * cone[1] +
                                kLmsToOklab[i][2] * cone[2]);
    }
  }
  return lab;
}

template <int kPixels>
FlatChoice BestFlatColouringOf(const CellLab& pixels, BrightMode mode) {
  const std::array<Oklab, kPaletteSize>& palette = PaletteOklab();
  // The squared distance of every pixel from every palette colour is worked out once. Each pair
  // then only reads two of these rows, instead of measuring the same colours again for every pair
  // they appear in.
  alignas(16) float distance[kPaletteSize][kPixels];
  for (int k = 0; k < kPaletteSize; ++k) {
    const Oklab& colour = palette[static_cast<std::size_t>(k)];
    for (int p = 0; p < kPixels; p += 4) {
      const Float4 dl = Load4(pixels.l + p) - colour.l;
      const Float4 da = Load4(pixels.a + p) - colour.a;
      const Float4 db = Load4(pixels.b + p) - colour.b;
      Store4(distance[k] + p, dl * dl + da * da + db * db);
    }
  }
  // Holds the largest squared chroma, so one colourful pixel is enough to make the cell not
  // neutral. The limit is squared as well, which saves the roots.
  Float4 chroma = Splat(0);
  for (int p = 0; p < kPixels; p += 4) {
    const Float4 a = Load4(pixels.a + p);
    const Float4 b = Load4(pixels.b + p);
    chroma = Max4(chroma, a * a + b * b);
  }
  const bool neutral =
      std::max(std::max(chroma[0], chroma[1]), std::max(chroma[2], chroma[3])) <
      kNeutralChroma * kNeutralChroma;
  const Colourings& colourings = AllowedColourings(mode);
  FlatChoice best;
  best.cost = std::numeric_limits<float>::infinity();
  for (int c = 0; c < colourings.count; ++c) {
    const Colouring& colouring = colourings.items[static_cast<std::size_t>(c)];
    // In a neutral cell these pairs are passed over even if they would cost less.
    if (neutral && !IsNeutral(colouring)) continue;
    const float* a = distance[colouring.FirstIndex()];
    const float* b = distance[colouring.SecondIndex()];
    // Four sums side by side, so that each addition need not wait for the
    // one before; a cell of fewer than 16 pixels uses the first two.
    Float4 sum0 = Splat(0);
    Float4 sum1 = Splat(0);
    Float4 sum2 = Splat(0);
    Float4 sum3 = Splat(0);
    if constexpr (kPixels % 16 == 0) {
      for (int p = 0; p < kPixels; p += 16) {
        // The smaller distance is that of the colour the pixel will be drawn in, so the sums add
        // up to the cell's total squared error.
        sum0 += Min4(Load4(a + p), Load4(b + p));
        sum1 += Min4(Load4(a + p + 4), Load4(b + p + 4));
        sum2 += Min4(Load4(a + p + 8), Load4(b + p + 8));
        sum3 += Min4(Load4(a + p + 12), Load4(b + p + 12));
      }
    } else {
      static_assert(kPixels == 8);
      sum0 = Min4(Load4(a), Load4(b));
      sum1 = Min4(Load4(a + 4), Load4(b + 4));
    }
    const Float4 sum = (sum0 + sum1) + (sum2 + sum3);
    const float cost = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    // Strictly less, so the earlier pair wins a tie, and a normal pair wins over an equal bright
    // one.
    if (cost < best.cost) {
      best.cost = cost;
      best.colouring = colouring;
    }
  }
  const float* a = distance[best.colouring.FirstIndex()];
  const float* b = distance[best.colouring.SecondIndex()];
  for (int p = 0; p < kPixels; ++p) {
    // An equal distance goes to the first colour, so a pair of one colour twice sets no bits. Bit
    // 0 is the leftmost pixel, the reverse of the display file's order: pixel 10 is bit 2 of byte
    // 1.
    if (b[p] < a[p]) {
      best.second[static_cast<std::size_t>(p / kCellSize)] |=
          static_cast<std::uint8_t>(1 << p % kCellSize);
    }
  }
  return best;
}

}  // namespace

// Each height of cell with its own loops, built into the clones.
MORVANE_VECTOR_CLONES [[gnu::flatten]] CellLab CellLabOf(
    const CellPixels& pixels) {
  // The switch turns the count into a template argument, which gives the loops a fixed length.
  // Whatever is not 8, 16 or 32 is treated as a full cell of kCellPixels, so no other count may be
  // passed.
  switch (pixels.count) {
    case 8:
      return CellLabOfPixels<8>(pixels);
    case 16:
      return CellLabOfPixels<16>(pixels);
    case 32:
      return CellLabOfPixels<32>(pixels);
    default:
      return CellLabOfPixels<kCellPixels>(pixels);
  }
}

MORVANE_VECTOR_CLONES [[gnu::flatten]] FlatChoice BestFlatColouring(
    const CellLab& pixels, BrightMode mode) {
  switch (pixels.count) {
    case 8:
      return BestFlatColouringOf<8>(pixels, mode);
    case 16:
      return BestFlatColouringOf<16>(pixels, mode);
    case 32:
      return BestFlatColouringOf<32>(pixels, mode);
    default:
      return BestFlatColouringOf<kCellPixels>(pixels, mode);
  }
}

namespace {

// The colours of every allowed colouring as planes of their channels, four
// colourings to a Float4, the last slots unused.
constexpr int kColouringSlots = 72;
// The longest list has 71 entries, and 72 is the next multiple of four. Slots past a list's end
// stay zero; costs are computed for them too, but the ranking stops at the list's count.
struct ColouringPlanes {
  alignas(16) float ar[kColouringSlots] = {};
  alignas(16) float ag[kColouringSlots] = {};
  alignas(16) float ab[kColouringSlots] = {};
  alignas(16) float br[kColouringSlots] = {};
  alignas(16) float bg[kColouringSlots] = {};
  alignas(16) float bb[kColouringSlots] = {};
};

// Slot c holds the pair at index c of AllowedColourings, which is how a cost finds its way back to
// its colouring. The colours are in linear light, where dithered pixels average.
ColouringPlanes MakePlanes(BrightMode mode) {
  ColouringPlanes planes;
  const Colourings& colourings = AllowedColourings(mode);
  for (int c = 0; c < colourings.count; ++c) {
    const Colouring& colouring = colourings.items[static_cast<std::size_t>(c)];
    const Linear a =
        PaletteLinear()[static_cast<std::size_t>(colouring.FirstIndex())];
    const Linear b =
        PaletteLinear()[static_cast<std::size_t>(colouring.SecondIndex())];
    planes.ar[c] = a.r;
    planes.ag[c] = a.g;
    planes.ab[c] = a.b;
    planes.br[c] = b.r;
    planes.bg[c] = b.g;
    planes.bb[c] = b.b;
  }
  return planes;
}

const ColouringPlanes& ColouringPlanesFor(BrightMode mode) {
  static const std::array<ColouringPlanes, 3> planes = {
      MakePlanes(BrightMode::kAuto), MakePlanes(BrightMode::kOff),
      MakePlanes(BrightMode::kOn)};
  switch (mode) {
    case BrightMode::kOff:
      return planes[1];
    case BrightMode::kOn:
      return planes[2];
    case BrightMode::kAuto:
      break;
  }
  return planes[0];
}

}  // namespace

// The cost of a pair is the pixels' squared distance from the line through its two colours, as a
// mixture can reach any point between them, plus a penalty when the cell's mean lies beyond either
// end. Working from sums makes the effort per pair independent of the number of pixels. One
// metric, taken at the mean, stands for the whole cell, so the distances are approximate. The
// cell's count must not be zero.
MORVANE_VECTOR_CLONES
Candidates MixtureCandidates(const CellMoments& cell, BrightMode mode,
                             bool neutral) {
  const ColouringPlanes& planes = ColouringPlanesFor(mode);
  const float n = cell.count;
  const Metric m =
      OklabMetricAt({cell.sum.r / n, cell.sum.g / n, cell.sum.b / n});
  // Over the pixels t, the sum of (t - a)' M (t - a) is
  // trace(M S) - 2 a' M sum + n a' M a, S the sum of outer products.
  const float trace = m.xx * cell.rr + m.yy * cell.gg + m.zz * cell.bb +
                      2 * (m.xy * cell.rg + m.xz * cell.rb + m.yz * cell.gb);
  const Float4 sr = Splat(cell.sum.r);
  const Float4 sg = Splat(cell.sum.g);
  const Float4 sb = Splat(cell.sum.b);
  alignas(16) float costs[kColouringSlots];
  for (int c = 0; c < kColouringSlots; c += 4) {
    const Float4 ar = Load4(planes.ar + c);
    const Float4 ag = Load4(planes.ag + c);
    const Float4 ab = Load4(planes.ab + c);
    // The product M a, used for both the cross term and the constant term.
    const Float4 mar = m.xx * ar + m.xy * ag + m.xz * ab;
    const Float4 mag = m.xy * ar + m.yy * ag + m.yz * ab;
    const Float4 mab = m.xz * ar + m.yz * ag + m.zz * ab;
    // Every pixel's squared distance from a ...
    const Float4 from_a = trace - 2 * (mar * sr + mag * sg + mab * sb) +
                          n * (mar * ar + mag * ag + mab * ab);
    const Float4 dr = Load4(planes.br + c) - ar;
    const Float4 dg = Load4(planes.bg + c) - ag;
    const Float4 db = Load4(planes.bb + c) - ab;
    const Float4 wr = m.xx * dr + m.xy * dg + m.xz * db;
    const Float4 wg = m.xy * dr + m.yy * dg + m.yz * db;
    const Float4 wb = m.xz * dr + m.yz * dg + m.zz * db;
    // The squared length of b - a under the metric, not the length itself.
    const Float4 length = wr * dr + wg * dg + wb * db;
    // A pair of one colour twice has length 0; an inverse of 0 then removes the part along the
    // line, and the cost is the plain distance from a. Both arms are computed for all lanes, so
    // Max4 keeps the unused one from dividing by zero.
    const Float4 inverse =
        length > 0 ? 1 / Max4(length, Splat(1e-30f)) : Splat(0);
    // ... less the part of it along the line from a to b: the sum of
    // ((t - a) . w)^2 / length, for w = M (b - a).
    const Float4 wa = wr * ar + wg * ag + wb * ab;
    const Float4 ws = wr * sr + wg * sg + wb * sb;
    const Float4 wsw = wr * (cell.rr * wr + cell.rg * wg + cell.rb * wb) +
                       wg * (cell.rg * wr + cell.gg * wg + cell.gb * wb) +
                       wb * (cell.rb * wr + cell.gb * wg + cell.bb * wb);
    const Float4 along = wsw - 2 * wa * ws + n * wa * wa;
    // The mean's place on the line (0 at a, 1 at b), and how far outside
    // the segment it is.
    const Float4 mean_t = (ws - n * wa) * inverse * (1 / n);
    // At most one of the two terms differs from zero: a mean_t of 1.25 gives 0.25, -0.5 gives -0.5
    // and 0.4 gives 0. The sign is lost in the square below.
    const Float4 outside = Min4(mean_t, Splat(0)) + Max4(mean_t - 1, Splat(0));
    Store4(costs + c,
           from_a - along * inverse + n * length * outside * outside);
  }

  // The best few in order; an earlier colouring wins a tie.
  Candidates best;
  const Colourings& colourings = AllowedColourings(mode);
  for (int c = 0; c < colourings.count; ++c) {
    if (neutral && !IsNeutral(colourings.items[static_cast<std::size_t>(c)]))
      continue;
    const float cost = costs[c];
    if (best.count == kDitherCandidates &&
        !(cost < best.costs[kDitherCandidates - 1])) {
      continue;
    }
    // An insertion into a sorted list. When the list is full, the start is its last slot, whose
    // entry is dropped: in a full list of three with costs 2, 5 and 9, a new 4 pushes out the 9,
    // moves the 5 back and lands between 2 and 5.
    int at = std::min(best.count, kDitherCandidates - 1);
    best.count = std::min(best.count + 1, kDitherCandidates);
    for (; at > 0 && cost < best.costs[static_cast<std::size_t>(at - 1)];
         --at) {
      best.items[static_cast<std::size_t>(at)] =
          best.items[static_cast<std::size_t>(at - 1)];
      best.costs[static_cast<std::size_t>(at)] =
          best.costs[static_cast<std::size_t>(at - 1)];
    }
    best.items[static_cast<std::size_t>(at)] =
        colourings.items[static_cast<std::size_t>(c)];
    best.costs[static_cast<std::size_t>(at)] = cost;
  }
  return best;
}

}  // namespace morvane::spectrum
