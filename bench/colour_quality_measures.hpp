#pragma once

// The measures of the colour quality benchmark: how far a shown screen is
// from its picture as the eye sees it. The benchmark's own colour arithmetic,
// in double precision, so that nothing is shared with the engine it measures.

#include <array>
#include <cstdint>
#include <vector>

namespace colour_quality {

inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;
inline constexpr int kPixels = kWidth * kHeight;

struct Colour {  // linear light, 0..1
  double r = 0, g = 0, b = 0;
};
struct Lab {  // OKLab
  double l = 0, a = 0, b = 0;
};

double Decode(int level);      // an sRGB level 0..255 to linear light
int Encode(double linear);     // linear light to the nearest sRGB level
Lab ToLab(Colour c);           // linear sRGB to OKLab
double Squared(Lab x, Lab y);  // squared OKLab distance
double Chroma(Lab c);
// CIE L* of a relative luminance 0..1.
double CieLightness(double luminance);
double Luminance(Colour c);

using Image = std::vector<Colour>;  // 256 x 192, rows top to bottom

// The 16 colours as the program shows them: bits 0-2 blue, red, green, bit
// 3 BRIGHT, the normal level 0xC0. Index 8 (bright black) is black again.
std::array<std::uint8_t, 3> PaletteLevels(int index);
Colour PaletteColour(int index);
// A picture of palette indices shown in linear light.
Image Shown(const std::vector<std::uint8_t>& indices);

// The picture blurred in linear light, Gaussian, the given sigma in pixels,
// the edge pixels repeated beyond the edges.
Image Blurred(const Image& image, double sigma);

// Everything the benchmark reports of one shown picture against its source.
struct Measures {
  double blurred[3] = {};       // mean OKLab distance at sigma 1, 2 and 4
  double hue_error = 0;         // degrees, sigma 4, where source chroma > 0.04
  double chroma_ratio = 0;      // shown over source chroma, same pixels
  bool has_chroma = false;      // whether any pixel had chroma to measure
  double mosaic = 0;            // see Mosaic
  double row_lightness = 0;     // max |row's mean L* - source's|
  double column_lightness = 0;  // max |column's mean L* - source's|
  int chromatic_cells = 0;      // 8 x 8 cells showing neither black nor white
};

// The source's blurs and cell means, made once for every method.
struct Source {
  explicit Source(const Image& picture);
  Image picture;
  std::array<Image, 3> blurred;  // sigma 1, 2, 4
};

Measures Measure(const Source& source,
                 const std::vector<std::uint8_t>& indices);

}  // namespace colour_quality
