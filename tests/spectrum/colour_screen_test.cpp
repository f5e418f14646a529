#include "spectrum/colour_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "spectrum/palette_colours.hpp"

namespace morvane::spectrum {
namespace {

// This test's own colour arithmetic, in double precision from the published
// formulas, so that the brute force shares nothing with the engine.
struct Lab {
  double l, a, b;
};
Lab LabOf(double r, double g, double b) {
  const double l =
      std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m =
      std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s =
      std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}
double Squared(const Lab& x, const Lab& y) {
  return (x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) +
         (x.b - y.b) * (x.b - y.b);
}
double Decode(int level) {
  const double v = level / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// Palette index: bits 0-2 blue, red, green; 8 BRIGHT; levels 0xC0 and 0xFF.
Lab PaletteLab(int index) {
  const double level = Decode(index & 8 ? 0xFF : 0xC0);
  return LabOf(index & 2 ? level : 0, index & 4 ? level : 0,
               index & 1 ? level : 0);
}
Lab PixelLab(const LinearImage& picture, int x, int y) {
  const Linear& c = picture.at(x, y);
  return LabOf(c.r, c.g, c.b);
}

LinearImage RandomPicture(unsigned seed) {
  LinearImage picture(256, 192);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  for (Linear& pixel : picture.pixels())
    pixel = {unit(random), unit(random), unit(random)};
  return picture;
}

// Smooth colours: a photograph's kind of picture.
LinearImage Gradient() {
  LinearImage picture(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      picture.at(x, y) = {x / 255.0f, y / 191.0f,
                          0.5f + 0.5f * std::sin(x * 0.05f + y * 0.03f)};
    }
  }
  return picture;
}

// A grey at each 8-bit level down the screen (or across it), as a picture
// file would hold it.
LinearImage GreyGradient(bool across) {
  LinearImage picture(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const auto v =
          static_cast<float>(Decode(across ? 255 - x : (191 - y) * 255 / 191));
      picture.at(x, y) = {v, v, v};
    }
  }
  return picture;
}

LinearImage FlatGrey(int level) {
  LinearImage picture(256, 192);
  const auto v = static_cast<float>(Decode(level));
  for (Linear& pixel : picture.pixels()) pixel = {v, v, v};
  return picture;
}

// A grey photograph's kind of picture: smooth tones with grain.
LinearImage GreyPhoto() {
  LinearImage picture(256, 192);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int level = std::clamp(
          static_cast<int>(128 + 90 * std::sin(x * 0.04) * std::cos(y * 0.05)) +
              grain(random),
          0, 255);
      const auto v = static_cast<float>(Decode(level));
      picture.at(x, y) = {v, v, v};
    }
  }
  return picture;
}

// Whether a cell holds no colour of chroma: every pixel black or white, of
// either brightness.
bool ShowsOnlyBlackAndWhite(const AttributedScreen& screen, int column,
                            int row) {
  for (int y = row * 8; y < row * 8 + 8; ++y) {
    for (int x = column * 8; x < column * 8 + 8; ++x) {
      const int colour = screen.ColourAt(x, y) & 7;
      if (colour != 0 && colour != 7) return false;
    }
  }
  return true;
}

// Pixels of a few palette colours in random places: many colourings tie.
LinearImage PaletteNoise(unsigned seed) {
  LinearImage picture(256, 192);
  std::mt19937 random(seed);
  const int colours[] = {0, 2, 6, 9, 13, 15};
  for (Linear& pixel : picture.pixels()) {
    pixel = PaletteLinear()[static_cast<std::size_t>(colours[random() % 6])];
  }
  return picture;
}

TEST(ColourScreenTest, WithoutDitherEachCellIsTheBestThereIs) {
  struct Fixture {
    std::string name;
    LinearImage picture;
  };
  const Fixture fixtures[] = {{"random", RandomPicture(1)},
                              {"gradient", Gradient()},
                              {"palette noise", PaletteNoise(2)},
                              {"grey gradient", GreyGradient(false)},
                              {"grey photo", GreyPhoto()}};
  for (const Fixture& fixture : fixtures) {
    for (const BrightMode mode :
         {BrightMode::kAuto, BrightMode::kOff, BrightMode::kOn}) {
      const AttributedScreen screen =
          ColourScreen(fixture.picture, Dither::kNone, mode);
      for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 32; ++column) {
          std::array<Lab, 64> pixels;
          double made = 0;
          bool neutral = true;
          for (int p = 0; p < 64; ++p) {
            const int x = column * 8 + p % 8;
            const int y = row * 8 + p / 8;
            const Lab& pixel = pixels[static_cast<std::size_t>(p)] =
                PixelLab(fixture.picture, x, y);
            made += Squared(pixel, PaletteLab(screen.ColourAt(x, y)));
            neutral = neutral && std::hypot(pixel.a, pixel.b) < 0.02;
          }
          // Every attribute but FLASH, each pixel the nearer colour; in a
          // cell without chroma those of black and white only.
          double best = INFINITY;
          for (int attribute = 0; attribute < 128; ++attribute) {
            const bool bright = attribute & 0x40;
            if ((mode == BrightMode::kOff && bright) ||
                (mode == BrightMode::kOn && !bright)) {
              continue;
            }
            const int ink_colour = attribute & 7;
            const int paper_colour = (attribute >> 3) & 7;
            if (neutral && ((ink_colour != 0 && ink_colour != 7) ||
                            (paper_colour != 0 && paper_colour != 7))) {
              continue;
            }
            const Lab ink = PaletteLab((bright ? 8 : 0) | (attribute & 7));
            const Lab paper =
                PaletteLab((bright ? 8 : 0) | ((attribute >> 3) & 7));
            double sum = 0;
            for (const Lab& pixel : pixels) {
              sum += std::min(Squared(pixel, ink), Squared(pixel, paper));
            }
            best = std::min(best, sum);
          }
          ASSERT_LE(made, best * (1 + 1e-5) + 1e-9)
              << fixture.name << ", bright mode " << static_cast<int>(mode)
              << ", cell " << column << "," << row;
          const std::uint8_t attribute = screen.AttributeAt(column, row).byte();
          ASSERT_EQ(attribute & 0x80, 0);
          if (mode != BrightMode::kAuto) {
            ASSERT_EQ((attribute & 0x40) != 0, mode == BrightMode::kOn);
          }
        }
      }
    }
  }
}

// The screen and the picture as the eye sees them from a distance: both
// blurred (Gaussian, sigma 1) in linear light, then the mean OKLab distance.
double BlurredError(const LinearImage& picture,
                    const AttributedScreen& screen) {
  std::array<double, 9> kernel{};
  double total = 0;
  for (int k = -4; k <= 4; ++k) total += kernel[k + 4] = std::exp(-0.5 * k * k);
  const auto blur = [&](auto colour_at, int x, int y) {
    std::array<double, 3> sum{};
    for (int j = -4; j <= 4; ++j) {
      for (int i = -4; i <= 4; ++i) {
        const std::array<double, 3> c =
            colour_at(std::clamp(x + i, 0, 255), std::clamp(y + j, 0, 191));
        const double w = kernel[i + 4] * kernel[j + 4] / (total * total);
        for (int k = 0; k < 3; ++k) sum[k] += w * c[k];
      }
    }
    return LabOf(sum[0], sum[1], sum[2]);
  };
  const auto from_picture = [&](int x, int y) {
    const Linear& c = picture.at(x, y);
    return std::array<double, 3>{c.r, c.g, c.b};
  };
  const auto from_screen = [&](int x, int y) {
    const Linear& c =
        PaletteLinear()[static_cast<std::size_t>(screen.ColourAt(x, y))];
    return std::array<double, 3>{c.r, c.g, c.b};
  };
  double sum = 0;
  int count = 0;
  for (int y = 2; y < 192; y += 5) {
    for (int x = 3; x < 256; x += 5) {
      sum +=
          std::sqrt(Squared(blur(from_picture, x, y), blur(from_screen, x, y)));
      ++count;
    }
  }
  return sum / count;
}

TEST(ColourScreenTest, DithersComeCloserThanTheFlatOptimumSeenFromAfar) {
  const LinearImage picture = Gradient();
  const double flat = BlurredError(
      picture, ColourScreen(picture, Dither::kNone, BrightMode::kAuto));
  struct Case {
    Dither dither;
    double at_most;  // of the flat optimum's error
  };
  for (const Case& c :
       {Case{Dither::kFloydSteinberg, 0.5}, Case{Dither::kOrdered, 0.5},
        Case{Dither::kAtkinson, 0.7}}) {
    const double dithered = BlurredError(
        picture, ColourScreen(picture, c.dither, BrightMode::kAuto));
    EXPECT_LT(dithered, c.at_most * flat)
        << "dither " << static_cast<int>(c.dither);
  }
}

// Lower cells let the colours change more often: a picture whose hue
// changes from line to line comes much closer in 8 x 1 cells than in 8 x 8,
// with every dither.
TEST(ColourScreenTest, LowerCellsComeCloser) {
  LinearImage picture(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float level = 0.2f + 0.8f * static_cast<float>(x) / 255;
      const int hue = y % 3;
      picture.at(x, y) = {hue == 0 ? level : 0.1f, hue == 1 ? level : 0.1f,
                          hue == 2 ? level : 0.1f};
    }
  }
  for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                              Dither::kAtkinson, Dither::kOrdered}) {
    const double tall = BlurredError(
        picture, ColourScreen(picture, dither, BrightMode::kAuto, kCells8x8));
    const double low = BlurredError(
        picture, ColourScreen(picture, dither, BrightMode::kAuto, kCells8x1));
    EXPECT_LT(low, 0.8 * tall) << "dither " << static_cast<int>(dither);
  }
}

// Without a dither each cell is the best there is, and a lower cell is a
// part of a taller one: so each height costs no more, pixel by pixel, than
// the one above it.
TEST(ColourScreenTest, WithoutDitherLowerCellsNeverCostMore) {
  for (const LinearImage& picture : {RandomPicture(5), Gradient()}) {
    double above = INFINITY;
    for (const ScreenKind& kind :
         {kCells8x8, kCells8x4, kCells8x2, kCells8x1}) {
      const AttributedScreen screen =
          ColourScreen(picture, Dither::kNone, BrightMode::kAuto, kind);
      double cost = 0;
      for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
          cost += Squared(PixelLab(picture, x, y),
                          PaletteLab(screen.ColourAt(x, y)));
        }
      }
      EXPECT_LE(cost, above * (1 + 1e-5)) << "cells 8 x " << kind.cell_height;
      above = cost;
    }
  }
}

TEST(ColourScreenTest, AGreyPictureGetsOnlyBlackAndWhiteWithEveryDither) {
  struct Fixture {
    std::string name;
    LinearImage picture;
  };
  const Fixture fixtures[] = {{"gradient down", GreyGradient(false)},
                              {"gradient across", GreyGradient(true)},
                              {"flat 0x40", FlatGrey(0x40)},
                              {"flat 0x80", FlatGrey(0x80)},
                              {"flat 0xA0", FlatGrey(0xA0)},
                              {"photo", GreyPhoto()}};
  for (const Fixture& fixture : fixtures) {
    for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                                Dither::kAtkinson, Dither::kOrdered}) {
      for (const BrightMode mode :
           {BrightMode::kAuto, BrightMode::kOff, BrightMode::kOn}) {
        const AttributedScreen screen =
            ColourScreen(fixture.picture, dither, mode);
        int chromatic = 0;
        for (int row = 0; row < 24; ++row) {
          for (int column = 0; column < 32; ++column)
            chromatic += ShowsOnlyBlackAndWhite(screen, column, row) ? 0 : 1;
        }
        EXPECT_EQ(chromatic, 0)
            << fixture.name << ", dither " << static_cast<int>(dither)
            << ", bright mode " << static_cast<int>(mode);
      }
    }
  }
}

TEST(ColourScreenTest, AGreyRegionOfAColourPictureStaysBlackAndWhite) {
  // Colour on the left half, grey on the right; the cells next to the
  // colour see some of it through the blur and are left out.
  LinearImage picture = GreyPhoto();
  const LinearImage colour = Gradient();
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 128; ++x) picture.at(x, y) = colour.at(x, y);
  }
  for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                              Dither::kAtkinson, Dither::kOrdered}) {
    const AttributedScreen screen =
        ColourScreen(picture, dither, BrightMode::kAuto);
    int chromatic = 0;
    for (int row = 0; row < 24; ++row) {
      for (int column = 17; column < 32; ++column)
        chromatic += ShowsOnlyBlackAndWhite(screen, column, row) ? 0 : 1;
    }
    EXPECT_EQ(chromatic, 0) << "dither " << static_cast<int>(dither);
  }
}

TEST(ColourScreenTest, ErrorDiffusionKeepsTheLightOfAFlatTone) {
  LinearImage grey(256, 192);
  for (Linear& pixel : grey.pixels()) pixel = {0.18f, 0.18f, 0.18f};
  for (const Dither dither : {Dither::kFloydSteinberg, Dither::kOrdered}) {
    const AttributedScreen screen =
        ColourScreen(grey, dither, BrightMode::kAuto);
    double light = 0;
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        light += Luminance(
            PaletteLinear()[static_cast<std::size_t>(screen.ColourAt(x, y))]);
      }
    }
    EXPECT_NEAR(light / (256 * 192), 0.18, 0.01) << static_cast<int>(dither);
  }
}

// CIE L* of a luminance.
double Lightness(double luminance) {
  return luminance > 216.0 / 24389 ? 116 * std::cbrt(luminance) - 16
                                   : 24389.0 / 27 * luminance;
}

// The largest difference in L* between a pixel row's (or column's) mean
// light on the screen and in the picture: a line along the cells.
double WorstLine(const LinearImage& picture, const AttributedScreen& screen,
                 bool rows) {
  const int lines = rows ? 192 : 256;
  const int length = rows ? 256 : 192;
  double worst = 0;
  for (int line = 0; line < lines; ++line) {
    double wanted = 0;
    double shown = 0;
    for (int k = 0; k < length; ++k) {
      const int x = rows ? k : line;
      const int y = rows ? line : k;
      wanted += Luminance(picture.at(x, y));
      shown += Luminance(
          PaletteLinear()[static_cast<std::size_t>(screen.ColourAt(x, y))]);
    }
    worst = std::max(worst, std::abs(Lightness(wanted / length) -
                                     Lightness(shown / length)));
  }
  return worst;
}

TEST(ColourScreenTest, TheDefaultDitherDrawsNoLinesAlongTheCells) {
  // Red at the top to blue at the bottom, 8-bit levels: the colour the
  // cells could not mix was carried down until a row came out all ink.
  LinearImage red_blue(256, 192);
  for (int y = 0; y < 192; ++y) {
    const auto red = static_cast<float>(Decode((191 - y) * 255 / 191));
    const auto blue = static_cast<float>(Decode(y * 255 / 191));
    for (int x = 0; x < 256; ++x) red_blue.at(x, y) = {red, 0, blue};
  }
  // A flat grey: its left edge column passed on less than its error and
  // settled into a column of black beside one of grey.
  const LinearImage grey = FlatGrey(0x80);
  struct Case {
    std::string name;
    const LinearImage& picture;
    bool rows;
    double at_most;  // L*
  };
  for (const Case& c : {Case{"red-blue rows", red_blue, true, 6},
                        Case{"red-blue columns", red_blue, false, 4},
                        Case{"grey rows", grey, true, 4},
                        Case{"grey columns", grey, false, 10}}) {
    const AttributedScreen screen =
        ColourScreen(c.picture, Dither::kFloydSteinberg, BrightMode::kAuto);
    EXPECT_LE(WorstLine(c.picture, screen, c.rows), c.at_most) << c.name;
  }
}

TEST(ColourScreenTest, BrightModesAreObeyedAndFlashIsNeverSet) {
  const LinearImage picture = Gradient();
  for (const Dither dither :
       {Dither::kFloydSteinberg, Dither::kAtkinson, Dither::kOrdered}) {
    const AttributedScreen off =
        ColourScreen(picture, dither, BrightMode::kOff);
    const AttributedScreen on = ColourScreen(picture, dither, BrightMode::kOn);
    const AttributedScreen any =
        ColourScreen(picture, dither, BrightMode::kAuto);
    int bright = 0;
    for (std::size_t cell = 0; cell < 768; ++cell) {
      EXPECT_EQ(off.attributes[cell] & 0xC0, 0x00);
      EXPECT_EQ(on.attributes[cell] & 0xC0, 0x40);
      EXPECT_EQ(any.attributes[cell] & 0x80, 0x00);
      bright += (any.attributes[cell] & 0x40) != 0;
    }
    // The gradient reaches full strength in places and stays dim in others.
    EXPECT_GT(bright, 50);
    EXPECT_LT(bright, 718);
  }
}

TEST(ColourScreenTest, PaletteColoursThatFitTheCellsComeOutAsTheyAre) {
  // 128 x 96 pixel art in Spectrum colours, two colours to each 4 x 4
  // block, so that doubled it obeys the cells.
  Picture art(128, 96);
  std::mt19937 random(3);
  for (int by = 0; by < 24; ++by) {
    for (int bx = 0; bx < 32; ++bx) {
      const int bright = random() % 2 ? kBrightIndex : 0;
      const int first = static_cast<int>(random() % 8) | bright;
      const int second = static_cast<int>(random() % 8) | bright;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          art.at(bx * 4 + x, by * 4 + y) =
              PaletteSrgb(random() % 3 ? first : second);
        }
      }
    }
  }
  for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                              Dither::kAtkinson, Dither::kOrdered}) {
    ColourOptions options;
    options.dither = dither;
    const AttributedScreen screen = ConvertToColourScreen(art, options);
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(PaletteSrgb(screen.ColourAt(x, y)), art.at(x / 2, y / 2))
            << "dither " << static_cast<int>(dither) << " at " << x << "," << y;
      }
    }
  }
}

TEST(ColourScreenTest, OnlyAScreensSizeIsConvertedAsItIs) {
  EXPECT_THROW(
      ColourScreen(LinearImage(255, 192), Dither::kNone, BrightMode::kAuto),
      std::invalid_argument);
  EXPECT_THROW(ColourScreen(LinearImage(256, 1), Dither::kFloydSteinberg,
                            BrightMode::kAuto),
               std::invalid_argument);
}

TEST(ColourScreenTest, TheSamePictureGivesTheSameScreen) {
  const LinearImage picture = RandomPicture(4);
  const AttributedScreen first =
      ColourScreen(picture, Dither::kFloydSteinberg, BrightMode::kAuto);
  const AttributedScreen second =
      ColourScreen(picture, Dither::kFloydSteinberg, BrightMode::kAuto);
  EXPECT_EQ(first.display, second.display);
  EXPECT_EQ(first.attributes, second.attributes);
}

}  // namespace
}  // namespace morvane::spectrum
