// Screens whose cells are lower than 8 x 8: through the exact check, the
// colour and mono engines and the decoding, from the kind's description
// alone.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "spectrum/colour_screen.hpp"
#include "spectrum/exact_picture.hpp"
#include "spectrum/mono_screen.hpp"
#include "spectrum/palette_colours.hpp"
#include "spectrum/screen_kind.hpp"
#include "spectrum/screen_picture.hpp"

namespace morvane::spectrum {
namespace {

std::size_t IndexOf(int x, int y) {
  return static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
}

struct Kind {
  std::string name;
  ScreenKind kind;
};
const Kind kLowerCells[] = {
    {"8 x 4", kCells8x4}, {"8 x 2", kCells8x2}, {"8 x 1", kCells8x1}};

// A picture in Spectrum colours with two colours of one brightness to each
// cell of `height` lines, the pair changing from cell to cell, so that no
// taller cell holds only two; as palette indices.
std::vector<int> CellArt(int height, unsigned seed) {
  std::vector<int> indices(256 * 192);
  std::mt19937 random(seed);
  for (int row = 0; row < 192 / height; ++row) {
    for (int column = 0; column < 32; ++column) {
      const int bright = random() % 2 ? kBrightIndex : 0;
      const auto number = static_cast<int>(random() % 8);
      const int first = number | bright;
      const int second =
          static_cast<int>((number + 1 + random() % 7) % 8) | bright;
      for (int y = row * height; y < (row + 1) * height; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x) {
          indices[IndexOf(x, y)] = random() % 3 ? first : second;
        }
      }
    }
  }
  return indices;
}

Picture SrgbOf(const std::vector<int>& indices) {
  Picture picture(256, 192);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    picture.pixels()[i] = PaletteSrgb(indices[i]);
  }
  return picture;
}

LinearImage LinearOf(const std::vector<int>& indices) {
  LinearImage picture(256, 192);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    picture.pixels()[i] = PaletteLinear()[static_cast<std::size_t>(indices[i])];
  }
  return picture;
}

// Whether the screen shows the picture pixel for pixel, black being black
// whatever its brightness; the first pixel that differs otherwise.
std::string Differences(const AttributedScreen& screen,
                        const std::vector<int>& indices) {
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int shown = screen.ColourAt(x, y);
      const int wanted = indices[IndexOf(x, y)];
      if (PaletteSrgb(shown) != PaletteSrgb(wanted)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) +
               " shows " + std::to_string(shown) + ", not " +
               std::to_string(wanted);
      }
    }
  }
  return "";
}

TEST(CellHeightsTest, APictureThatObeysTheCellsIsTakenExactly) {
  for (const Kind& kind : kLowerCells) {
    const std::vector<int> art = CellArt(kind.kind.cell_height, 1);
    const Picture picture = SrgbOf(art);
    // Too many colours for 8 x 8 cells.
    EXPECT_FALSE(ExactScreen(picture, BrightMode::kAuto)) << kind.name;
    EXPECT_TRUE(ExactFaults(picture, BrightMode::kAuto, kind.kind).empty())
        << kind.name;
    const std::optional<AttributedScreen> screen =
        ExactScreen(picture, BrightMode::kAuto, kind.kind);
    ASSERT_TRUE(screen) << kind.name;
    EXPECT_EQ(screen->kind, kind.kind);
    EXPECT_EQ(screen->attributes.size(), kind.kind.AttributeBytes());
    EXPECT_EQ(Differences(*screen, art), "") << kind.name;
    for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                                Dither::kAtkinson, Dither::kOrdered}) {
      ColourOptions options;
      options.dither = dither;
      options.kind = kind.kind;
      const AttributedScreen converted =
          ConvertToColourScreen(picture, options);
      EXPECT_EQ(converted.display, screen->display) << kind.name;
      EXPECT_EQ(converted.attributes, screen->attributes) << kind.name;
    }
  }
}

// Without the exact check: the engine itself finds each cell's two colours
// and shows them as they are, with every dither.
TEST(CellHeightsTest, TheColourEngineMakesSuchAPictureLosslessly) {
  for (const Kind& kind : kLowerCells) {
    const std::vector<int> art = CellArt(kind.kind.cell_height, 2);
    const LinearImage picture = LinearOf(art);
    for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                                Dither::kAtkinson, Dither::kOrdered}) {
      const AttributedScreen screen =
          ColourScreen(picture, dither, BrightMode::kAuto, kind.kind);
      EXPECT_EQ(screen.kind, kind.kind);
      EXPECT_EQ(Differences(screen, art), "")
          << kind.name << ", dither " << static_cast<int>(dither);
    }
  }
}

TEST(CellHeightsTest, FaultsNameTheLowerCells) {
  std::vector<int> art = CellArt(2, 3);
  // A third colour in cell 3,5 of 8 x 2 cells, x 24-31, y 10-11, of the
  // brightness of the two there.
  const auto at = [&art](int x, int y) -> int& { return art[IndexOf(x, y)]; };
  std::array<bool, 8> present{};
  for (int y = 10; y < 12; ++y) {
    for (int x = 24; x < 32; ++x)
      present[static_cast<std::size_t>(at(x, y) & 7)] = true;
  }
  int third = 1;
  while (present[static_cast<std::size_t>(third)]) ++third;
  int& pixel = at(24, 11);
  pixel = third | (pixel & kBrightIndex);
  std::vector<std::string> faults =
      ExactFaults(SrgbOf(art), BrightMode::kAuto, kCells8x2);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].substr(0, 27), "cell 3,5 (x 24-31, y 10-11)");
}

// Hi-colour's attributes lie as a second display file: the cell of pixel
// line y, column c at the offset of that line's bitmap byte c.
TEST(CellHeightsTest, HiColourAttributesFollowTheDisplayFile) {
  struct Case {
    int column;
    int row;
    std::size_t offset;
  };
  const Case cases[] = {
      {0, 0, 0},      {3, 1, 256 + 3}, {3, 9, 256 + 32 + 3},
      {31, 63, 2047}, {0, 64, 2048},   {5, 191, 6144 - 32 + 5},
  };
  for (const Case& c : cases) {
    AttributedScreen screen(kCells8x1);
    ASSERT_EQ(screen.attributes.size(), 6144u);
    screen.AttributeAt(c.column, c.row) = 0x15;  // paper 2
    EXPECT_EQ(screen.attributes[c.offset], 0x15)
        << "cell " << c.column << "," << c.row;
    // Every pixel of that cell and no other shows the attribute's paper.
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        const bool inside = x / 8 == c.column && y == c.row;
        ASSERT_EQ(screen.ColourAt(x, y), inside ? 2 : 0) << x << "," << y;
      }
    }
  }
}

TEST(CellHeightsTest, ScreensOfEveryKindDecodeToWhatTheyShow) {
  for (const Kind& kind : kLowerCells) {
    const AttributedScreen screen =
        ColourScreen(LinearOf(CellArt(kind.kind.cell_height, 4)),
                     Dither::kFloydSteinberg, BrightMode::kAuto, kind.kind);
    const ScreenPicture picture =
        DecodeScreen(screen.display, screen.attributes, kind.kind);
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(picture[IndexOf(x, y)], screen.ColourAt(x, y))
            << kind.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(CellHeightsTest, MonoScreensGiveEveryCellTheAttribute) {
  LinearImage grey(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) grey.at(x, y) = {x / 255.0f, y / 191.0f, 0};
  }
  const AttributedScreen standard =
      MonoScreen(grey, Dither::kFloydSteinberg, 0x4A);
  for (const Kind& kind : kLowerCells) {
    const AttributedScreen screen =
        MonoScreen(grey, Dither::kFloydSteinberg, 0x4A, kind.kind);
    EXPECT_EQ(screen.display, standard.display) << kind.name;
    EXPECT_EQ(screen.attributes,
              std::vector<std::uint8_t>(kind.kind.AttributeBytes(), 0x4A))
        << kind.name;
  }
}

TEST(CellHeightsTest, OnlyTheHeightsTheEngineKnowsAreMade) {
  EXPECT_THROW(ColourScreen(LinearImage(256, 192), Dither::kNone,
                            BrightMode::kAuto, ScreenKind{3}),
               std::invalid_argument);
}

}  // namespace
}  // namespace morvane::spectrum
