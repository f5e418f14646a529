/*
 * Scores a 16-colour rendering of a picture against its source. Measure turns the palette indices
 * into linear light, then compares the two images blurred at three widths, cell by cell and line
 * by line. Light is mixed as linear components, and only the mix is converted to OKLab or L*. A
 * Source is built first and its blurs are reused by each Measure call. The loops index kPixels
 * entries without checking sizes, so images and index vectors must hold that many.
 */
#include "colour_quality_measures.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace colour_quality {

double Decode(int level) {
  const double v = level / 255.0;
  // The curve is a straight line near black: level 10 (0.0392) is divided by 12.92, level 11
  // (0.0431) takes the power.
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int Encode(double linear) {
  // Clamping first makes out-of-range light saturate and keeps a negative base out of the power;
  // 0.5 encodes to 188.
  const double v = std::clamp(linear, 0.0, 1.0);
  const double e =
      v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(e * 255));
}

Lab ToLab(Colour c) {
  // Each row of weights sums to 1, so white gives l = m = s = 1 and greys end with a and b
  // practically zero.
  const double l =
      std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
  const double m =
      std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
  const double s =
      std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double Squared(Lab x, Lab y) {
  return (x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) +
         (x.b - y.b) * (x.b - y.b);
}

double Chroma(Lab c) { return std::hypot(c.a, c.b); }

double Luminance(Colour c) {
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

double CieLightness(double luminance) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  // The branches meet at kEpsilon, where both give 8.
  return luminance > kEpsilon ? 116 * std::cbrt(luminance) - 16
                              : kKappa * luminance;
}

std::array<std::uint8_t, 3> PaletteLevels(int index) {
  // Bit 3 only picks the level of the components that are on: index 10 gives {255, 0, 0}, index 6
  // {192, 192, 0}.
  const std::uint8_t level = index & 8 ? 0xFF : 0xC0;
  return {static_cast<std::uint8_t>(index & 2 ? level : 0),
          static_cast<std::uint8_t>(index & 4 ? level : 0),
          static_cast<std::uint8_t>(index & 1 ? level : 0)};
}

Colour PaletteColour(int index) {
  const auto levels = PaletteLevels(index);
  return {Decode(levels[0]), Decode(levels[1]), Decode(levels[2])};
}

Image Shown(const std::vector<std::uint8_t>& indices) {
  std::array<Colour, 16> palette;
  for (int i = 0; i < 16; ++i) palette[i] = PaletteColour(i);
  Image image(indices.size());
  // The mask keeps the lookup inside the table: 0x47 is shown as colour 7.
  for (std::size_t i = 0; i < indices.size(); ++i)
    image[i] = palette[indices[i] & 15];
  return image;
}

Image Blurred(const Image& image, double sigma) {
  // Sigma must be above zero, or the centre weight becomes 0/0. Sigma 4 gives radius 12, so 25
  // weights.
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double total = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    total += kernel[i + radius];
  }
  // Weights summing to 1 leave a flat area's brightness unchanged despite the cut-off tails.
  for (double& k : kernel) k /= total;
  // A Gaussian separates into a pass across and a pass down, so sigma 4 costs 50 samples a pixel
  // instead of 625.
  auto pass = [&](const Image& from, bool across) {
    Image to(kPixels);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Colour sum;
        for (int i = -radius; i <= radius; ++i) {
          const int sx = across ? std::clamp(x + i, 0, kWidth - 1) : x;
          const int sy = across ? y : std::clamp(y + i, 0, kHeight - 1);
          const Colour& c = from[sy * kWidth + sx];
          const double k = kernel[i + radius];
          sum.r += k * c.r;
          sum.g += k * c.g;
          sum.b += k * c.b;
        }
        to[y * kWidth + x] = sum;
      }
    }
    return to;
  };
  return pass(pass(image, true), false);
}

Source::Source(const Image& picture_in) : picture(picture_in) {
  // Measure pairs its own blurs with these by position, so both lists must change together.
  const double sigmas[3] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) blurred[i] = Blurred(picture, sigmas[i]);
}

namespace {

constexpr int kColumns = kWidth / 8;
constexpr int kRows = kHeight / 8;

double MeanDistance(const Image& x, const Image& y) {
  double sum = 0;
  for (int i = 0; i < kPixels; ++i)
    sum += std::sqrt(Squared(ToLab(x[i]), ToLab(y[i])));
  return sum / kPixels;
}

// Hue-angle error (degrees) and chroma ratio where the source has chroma.
void HueAndChroma(const Image& source, const Image& shown, Measures& m) {
  constexpr double kChromatic = 0.04;
  double angle_sum = 0, source_chroma = 0, shown_chroma = 0;
  int count = 0;
  for (int i = 0; i < kPixels; ++i) {
    const Lab s = ToLab(source[i]);
    // Hue means little near grey, so such source pixels are left out of all the sums.
    if (Chroma(s) <= kChromatic) continue;
    const Lab t = ToLab(shown[i]);
    double angle = std::abs(std::atan2(t.b, t.a) - std::atan2(s.b, s.a));
    // Takes the short way round the circle: 170 and -170 degrees differ by 340, which becomes 20.
    if (angle > std::numbers::pi) angle = 2 * std::numbers::pi - angle;
    angle_sum += angle * 180 / std::numbers::pi;
    source_chroma += Chroma(s);
    shown_chroma += Chroma(t);
    ++count;
  }
  // With no pixel counted, both results keep their default 0 and the divisions by zero are
  // avoided.
  m.has_chroma = count > 0;
  if (m.has_chroma) {
    m.hue_error = angle_sum / count;
    m.chroma_ratio = shown_chroma / source_chroma;
  }
}

// Each 8 x 8 cell's mean colour in OKLab.
std::vector<Lab> CellMeans(const Image& image) {
  std::vector<Lab> means(kColumns * kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      Colour sum;
      for (int y = row * 8; y < row * 8 + 8; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x) {
          const Colour& c = image[y * kWidth + x];
          // The mean is taken before ToLab because the cube root is not linear: a half black, half
          // white cell gets l near 0.79, not 0.5.
          sum.r += c.r / 64;
          sum.g += c.g / 64;
          sum.b += c.b / 64;
        }
      }
      means[row * kColumns + column] = ToLab(sum);
    }
  }
  return means;
}

// Over neighbouring cells the source shows nearly alike (cell means under
// 0.02 apart), how much further apart the shown cells are: the blockiness
// of a smooth region broken into cells of different colours.
double Mosaic(const Image& source, const Image& shown) {
  constexpr double kAlike = 0.02;
  const std::vector<Lab> s = CellMeans(source);
  const std::vector<Lab> t = CellMeans(shown);
  double sum = 0;
  int pairs = 0;
  auto pair = [&](int i, int j) {
    const double apart = std::sqrt(Squared(s[i], s[j]));
    // A real edge in the source is no blockiness, so its pair is not even counted.
    if (apart >= kAlike) return;
    // Cells shown closer together than in the source add 0 rather than offsetting others; 0.01
    // apart shown as 0.06 adds 0.05.
    sum += std::max(0.0, std::sqrt(Squared(t[i], t[j])) - apart);
    ++pairs;
  };
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int i = row * kColumns + column;
      // Looking only right and down visits each neighbouring pair once.
      if (column + 1 < kColumns) pair(i, i + 1);
      if (row + 1 < kRows) pair(i, i + kColumns);
    }
  }
  return pairs > 0 ? sum / pairs : 0;
}

// The largest difference of a row's (or column's) lightness, the CIE L* of
// its mean luminance, from the source's: a line along the cells shows here.
double ProfileError(const Image& source, const Image& shown, bool rows) {
  const int lines = rows ? kHeight : kWidth;
  const int length = rows ? kWidth : kHeight;
  double worst = 0;
  for (int line = 0; line < lines; ++line) {
    double s = 0, t = 0;
    for (int k = 0; k < length; ++k) {
      // Row 2 at k = 5 and column 5 at k = 2 both reach pixel 517.
      const int i = rows ? line * kWidth + k : k * kWidth + line;
      s += Luminance(source[i]);
      t += Luminance(shown[i]);
    }
    worst = std::max(
        worst, std::abs(CieLightness(s / length) - CieLightness(t / length)));
  }
  return worst;
}

bool Neutral(std::uint8_t index) {
  // True for 0, 7, 8 and 15, whose three colour bits are all off or all on.
  return (index & 7) == 0 || (index & 7) == 7;
}

int ChromaticCells(const std::vector<std::uint8_t>& indices) {
  int cells = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // One coloured pixel is enough to mark the whole cell.
      bool chromatic = false;
      for (int y = row * 8; y < row * 8 + 8; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x)
          chromatic = chromatic || !Neutral(indices[y * kWidth + x]);
      }
      cells += chromatic ? 1 : 0;
    }
  }
  return cells;
}

}  // namespace

Measures Measure(const Source& source,
                 const std::vector<std::uint8_t>& indices) {
  const Image shown = Shown(indices);
  Measures m;
  const double sigmas[3] = {1, 2, 4};
  // Declared outside the loop because the last blur, sigma 4, is still needed for HueAndChroma.
  Image shown_blurred;
  for (int i = 0; i < 3; ++i) {
    shown_blurred = Blurred(shown, sigmas[i]);
    m.blurred[i] = MeanDistance(source.blurred[i], shown_blurred);
  }
  HueAndChroma(source.blurred[2], shown_blurred, m);
  // These take the unblurred images, since a blur would soften the cell borders and thin lines
  // they look for.
  m.mosaic = Mosaic(source.picture, shown);
  m.row_lightness = ProfileError(source.picture, shown, true);
  m.column_lightness = ProfileError(source.picture, shown, false);
  m.chromatic_cells = ChromaticCells(indices);
  return m;
}

}  // namespace colour_quality
