#pragma once

// Pictures for the tests of the picture modes, made at test time: raw RGB
// written here and made into PNG, GIF, JPEG and BMP files by ImageMagick's
// convert, which also reads the screens back (it reads a 6912-byte .scr).

#include <cstdint>
#include <functional>
#include <string>

#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"

namespace morvane::testing {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Colour&) const = default;
};

// The Spectrum's colour `number` (bit 0 blue, bit 1 red, bit 2 green), at
// the levels --to-png and ImageMagick draw it with.
inline Colour SpectrumColour(int number, bool bright) {
  const std::uint8_t level = bright ? 0xFF : 0xC0;
  return {static_cast<std::uint8_t>(number & 2 ? level : 0),
          static_cast<std::uint8_t>(number & 4 ? level : 0),
          static_cast<std::uint8_t>(number & 1 ? level : 0)};
}

// Raw RGB, three bytes a pixel, rows top first.
inline std::string RawRgb(int width, int height,
                          const std::function<Colour(int, int)>& pixel) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = pixel(x, y);
      raw += static_cast<char>(c.r);
      raw += static_cast<char>(c.g);
      raw += static_cast<char>(c.b);
    }
  }
  return raw;
}

// A binary PPM of the raw pixels, which every tool reads.
inline std::string Ppm(int width, int height, const std::string& raw) {
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) +
         "\n255\n" + raw;
}

inline bool HaveImageMagick() { return !ImageMagickConvert().empty(); }
inline constexpr const char* kNoImageMagick =
    "ImageMagick is not installed (Debian package imagemagick)";

// Runs `convert ARGS OUTPUT` in `dir`; returns the output's path, or "" with
// the tool's words in `*failure` when it failed.
inline std::string MakeWithConvert(const TempDir& dir, const std::string& args,
                                   const std::string& output,
                                   std::string* failure = nullptr) {
  const ToolRun run =
      RunTool("cd " + Quoted(dir.path()) + " && " + ImageMagickConvert() + " " +
              args + " " + Quoted(output));
  if (run.status != 0) {
    if (failure != nullptr) *failure = run.output;
    return "";
  }
  return dir.Join(output.substr(output.find(':') + 1));
}

// The picture in `pixels` (raw RGB of width x height) as the file `output`
// ("x.png", "GIF:x.gif", "BMP3:x.bmp"), with `options` for convert.
inline std::string PictureFile(const TempDir& dir, int width, int height,
                               const std::string& pixels,
                               const std::string& output,
                               const std::string& options = "",
                               std::string* failure = nullptr) {
  const std::string ppm = dir.Write(".source.ppm", Ppm(width, height, pixels));
  return MakeWithConvert(dir, Quoted(ppm) + " " + options, output, failure);
}

// The 6912-byte screen as ImageMagick reads it: raw RGB, 256 x 192; empty
// when it cannot read it.
inline std::string ScreenAsRgb(const std::string& screen_path) {
  const ToolRun run = RunTool(ImageMagickConvert() + " 'SCR:" + screen_path +
                              "' -depth 8 rgb:- 2>/dev/null");
  return run.status == 0 ? run.output : "";
}

// The first pixel where two raw RGB pictures of `width` pixels a row
// differ, "" when they are the same.
inline std::string FirstRgbDifference(const std::string& got,
                                      const std::string& want, int width) {
  if (got.size() != want.size()) {
    return std::to_string(got.size()) + " bytes for " +
           std::to_string(want.size());
  }
  for (std::size_t i = 0; i < got.size(); i += 3) {
    if (got.compare(i, 3, want, i, 3) != 0) {
      const auto hex = [](const std::string& s, std::size_t at) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X",
                      static_cast<unsigned char>(s[at]),
                      static_cast<unsigned char>(s[at + 1]),
                      static_cast<unsigned char>(s[at + 2]));
        return std::string(text);
      };
      const std::size_t pixel = i / 3;
      return "pixel " + std::to_string(pixel % width) + "," +
             std::to_string(pixel / width) + ": " + hex(got, i) + " for " +
             hex(want, i);
    }
  }
  return "";
}

// Every ink, paper and BRIGHT combination of the Spectrum, 8 x 8 x 2 = 128,
// each in six of the 768 cells (cell n shows combination n % 128), the ink
// drawn in a pattern that leaves paper in every row: a picture that a
// Spectrum shows as it is.
inline Colour AllCombinationsPixel(int x, int y) {
  const int cell = (y / 8) * 32 + x / 8;
  const int combination = cell % 128;
  const int ink = combination & 7;
  const int paper = (combination >> 3) & 7;
  const bool bright = (combination & 64) != 0;
  const bool is_ink = ((x % 8) * 3 + (y % 8) * 5) % 7 < 3;
  return SpectrumColour(is_ink ? ink : paper, bright);
}

}  // namespace morvane::testing
