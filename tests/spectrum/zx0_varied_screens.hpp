/*
 * Makes 256 x 192 Spectrum screens from a seed, as flat byte strings, and counts the bytes a ZX0
 * parse would take. VariedScreens owns the one generator and passes it by reference to the makers
 * in turn, so each screen depends on the draws before it: adding or reordering a draw changes the
 * screens that follow. The makers finish through ScreenBytes, which puts the display before the
 * attributes. StreamLength works from the parse alone.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "spectrum/colour_screen.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_parse.hpp"

// Screens of the kinds people compress, for the ZX0 tests and benchmark:
// photographs dithered by the colour conversion, flat drawings, text, noise
// and nothing at all.
namespace morvane::spectrum::zx0_screens {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ScreenBytes(const AttributedScreen& screen) {
  Bytes bytes(screen.display.size() + screen.attributes.size());
  std::copy(
      screen.attributes.begin(), screen.attributes.end(),
      std::copy(screen.display.begin(), screen.display.end(), bytes.begin()));
  return bytes;
}

// A made-up photograph: soft light, a few round shapes and grain.
inline Bytes DitheredPhotograph(std::mt19937& random, Dither dither) {
  picture::Picture photo(256, 192);
  const double cx = random() % 256, cy = random() % 192;
  const double hue = random() % 360 / 57.3;
  const double scale = 20.0 + random() % 60;
  // The numbers of mt19937 are the same everywhere, but this distribution's method is left to the
  // standard library, so one seed may give other photographs elsewhere.
  std::normal_distribution<double> grain(0, 6);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      const double light = 0.5 + 0.4 * std::cos(d / scale) * (1 - y / 400.0);
      auto channel = [&](double phase) {
        const double v =
            255 * light * (0.6 + 0.4 * std::sin(hue + phase + x / 90.0)) +
            grain(random);
        // Light stays within 0.1 to 0.9, so a channel can be as low as 255 * 0.1 * 0.2 = 5.1 and
        // go below 0 with grain; converting that to uint8_t unclamped would be undefined.
        return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      };
      // A braced list is evaluated left to right, which fixes the order of the three grain draws.
      photo.at(x, y) = {channel(0), channel(2.1), channel(4.2)};
    }
  }
  ColourOptions options;
  options.dither = dither;
  return ScreenBytes(ConvertToColourScreen(photo, options));
}

// Rectangles and discs in flat colours on a plain paper.
inline Bytes FlatDrawing(std::mt19937& random) {
  AttributedScreen screen;
  std::fill(screen.attributes.begin(), screen.attributes.end(),
            kPlainAttribute);
  for (int shape = 0; shape < 12; ++shape) {
    const int x0 = random() % 256, y0 = random() % 192;
    const int w = 8 + random() % 80, h = 8 + random() % 60;
    const bool disc = random() % 2 == 0;
    for (int y = y0; y < std::min(192, y0 + h); ++y) {
      for (int x = x0; x < std::min(256, x0 + w); ++x) {
        const double u = (x - x0 - w / 2.0) / (w / 2.0);
        const double v = (y - y0 - h / 2.0) / (h / 2.0);
        if (!disc || u * u + v * v <= 1) screen.SetInk(x, y, true);
      }
    }
    // Below 64, BRIGHT and FLASH (bits 6 and 7) stay clear; ink and paper may be the same colour.
    const auto attribute = static_cast<std::uint8_t>(random() % 64);
    for (int row = y0 / 8; row < std::min(24, (y0 + h) / 8); ++row) {
      for (int column = x0 / 8; column < std::min(32, (x0 + w) / 8); ++column) {
        screen.AttributeAt(column, row) = attribute;
      }
    }
  }
  return ScreenBytes(screen);
}

// Lines of characters from a small alphabet of glyphs, with spaces.
inline Bytes TextScreen(std::mt19937& random) {
  std::vector<std::array<std::uint8_t, 8>> glyphs(40);
  for (auto& glyph : glyphs) {
    glyph[0] = 0;
    for (int i = 1; i < 8; ++i) {
      // 0x7E clears the two outer columns and row 0 is blank, so neighbouring characters stay
      // apart.
      glyph[i] = static_cast<std::uint8_t>(random() & 0x7E);
    }
  }
  AttributedScreen screen;
  std::fill(screen.attributes.begin(), screen.attributes.end(),
            kPlainAttribute);
  for (int row = 0; row < 24; ++row) {
    const int length = random() % 33;
    for (int column = 0; column < length; ++column) {
      if (random() % 6 == 0) continue;  // a space
      const auto& glyph = glyphs[random() % glyphs.size()];
      for (int i = 0; i < 8; ++i) {
        // Spectrum display lines are not stored top to bottom, so each of the eight needs its own
        // offset.
        screen.display[ScreenLineOffset(row * 8 + i) + column] = glyph[i];
      }
    }
  }
  return ScreenBytes(screen);
}

struct VariedScreen {
  std::string what;
  Bytes bytes;
};

// `count` screens: photographs in each dither, drawings and texts in turn,
// then noise and a blank screen.
inline std::vector<VariedScreen> VariedScreens(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<VariedScreen> screens;
  constexpr Dither kDithers[] = {Dither::kFloydSteinberg, Dither::kAtkinson,
                                 Dither::kOrdered, Dither::kNone};
  // Leaves two places for noise and blank, which are added whatever the count: 10 gives eight
  // screens here, 0 still returns two.
  for (int i = 0; i + 2 < count; ++i) {
    const int kind = i % 8;
    if (kind < 4) {
      screens.push_back({"photograph, dither " + std::to_string(kind),
                         DitheredPhotograph(random, kDithers[kind])});
    } else if (kind % 2 == 0) {
      screens.push_back({"flat drawing", FlatDrawing(random)});
    } else {
      screens.push_back({"text", TextScreen(random)});
    }
  }
  Bytes noise(kFullScreenSize);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  screens.push_back({"noise", noise});
  screens.push_back({"blank", Bytes(kFullScreenSize, 0)});
  return screens;
}

// A stream's length in bytes, from the blocks of a parse.
inline std::size_t StreamLength(const std::vector<zx0::Step>& steps) {
  using zx0::GammaBits;
  // The end marker costs a flag bit and its gamma code, even for an empty parse.
  std::size_t bits = 1 + GammaBits(zx0::kEndMarker);
  bool first = true;
  for (const zx0::Step& step : steps) {
    switch (step.block) {
      case zx0::Block::kLiteral:
        // The first block has no flag bit, as a ZX0 stream always opens with literals.
        bits += (first ? 0 : 1) + GammaBits(step.length) + 8 * step.length;
        break;
      case zx0::Block::kRepeat:
        bits += 1 + GammaBits(step.length);
        break;
      case zx0::Block::kNewOffset:
        // The low offset byte also carries the first bit of the length's code, hence the 1 taken
        // off: length 2 is coded as 1, a single bit, and adds nothing beyond that byte.
        bits += 1 + GammaBits(zx0::OffsetHigh(step.offset)) + 8 +
                GammaBits(step.length - 1) - 1;
        break;
      case zx0::Block::kStart:
        break;
    }
    first = false;
  }
  return (bits + 7) / 8;
}

}  // namespace morvane::spectrum::zx0_screens
