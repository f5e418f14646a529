// How close the colour screens come to their pictures, measured as the eye
// sees a screen from a normal distance: both the picture and the decoded
// screen blurred (Gaussian, sigma 1 pixel) in linear light, then the mean
// OKLab distance between them. Each picture is fitted to 256 x 192 once and
// every method works on that same picture, in one run:
//   none      --dither=none, and its flat error over an independent brute
//             force of every attribute of every cell (must be 1.000)
//   default   --dither=floyd-steinberg (and the other dithers)
//   simple    each pixel to the nearest of the 15 colours, then per cell the
//             brightness most pixels have and its two most frequent colours
//   magick    ImageMagick's -dither FloydSteinberg -remap to the 15 colours,
//             which ignores the cells
// Usage: colour_quality WORKDIR NAME=PICTURE.ppm...

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/image.hpp"
#include "picture/resize.hpp"
#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_screen.hpp"
#include "spectrum/screen_picture.hpp"

namespace {

using morvane::picture::Picture;
using morvane::picture::Rgb;
using morvane::spectrum::AttributedScreen;

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kPixels = kWidth * kHeight;

// This program's own colour arithmetic, in double precision, so that the
// brute force does not share the engine's code.
struct Colour {
  double r = 0, g = 0, b = 0;
};
struct Lab {
  double l = 0, a = 0, b = 0;
};

double Decode(int level) {
  const double v = level / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
int Encode(double linear) {
  const double v = std::min(std::max(linear, 0.0), 1.0);
  const double e =
      v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(e * 255));
}
Lab ToLab(Colour c) {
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

// The 16 palette indices: bits 0-2 blue, red, green; bit 3 BRIGHT.
Rgb Palette(int index) {
  const int level = index & 8 ? 0xFF : 0xC0;
  return Rgb{static_cast<std::uint8_t>(index & 2 ? level : 0),
             static_cast<std::uint8_t>(index & 4 ? level : 0),
             static_cast<std::uint8_t>(index & 1 ? level : 0)};
}
Colour Linear(Rgb c) { return {Decode(c.r), Decode(c.g), Decode(c.b)}; }

using Image = std::vector<Colour>;  // 256 x 192, linear

// The screen as the Spectrum shows it, through the library's own reading
// of a 6912-byte screen file.
Image Decoded(const AttributedScreen& screen) {
  std::vector<std::uint8_t> file(screen.display.begin(), screen.display.end());
  file.insert(file.end(), screen.attributes.begin(), screen.attributes.end());
  const std::optional<morvane::spectrum::ScreenPicture> picture =
      morvane::spectrum::DecodeScreenFile(file);
  if (!picture) throw std::runtime_error("not a screen file");
  Image image(kPixels);
  for (int i = 0; i < kPixels; ++i) image[i] = Linear(Palette((*picture)[i]));
  return image;
}

Image Blurred(const Image& image) {
  constexpr int kRadius = 4;
  std::array<double, 2 * kRadius + 1> kernel{};
  double total = 0;
  for (int i = -kRadius; i <= kRadius; ++i) {
    kernel[i + kRadius] = std::exp(-0.5 * i * i);
    total += kernel[i + kRadius];
  }
  for (double& k : kernel) k /= total;
  auto pass = [&](const Image& from, bool across) {
    Image to(kPixels);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Colour sum;
        for (int i = -kRadius; i <= kRadius; ++i) {
          const int sx = across ? std::min(std::max(x + i, 0), kWidth - 1) : x;
          const int sy = across ? y : std::min(std::max(y + i, 0), kHeight - 1);
          const Colour& c = from[sy * kWidth + sx];
          const double k = kernel[i + kRadius];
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

double BlurredError(const Image& picture_blurred, const Image& shown) {
  const Image blurred = Blurred(shown);
  double sum = 0;
  for (int i = 0; i < kPixels; ++i) {
    sum += std::sqrt(Squared(ToLab(picture_blurred[i]), ToLab(blurred[i])));
  }
  return sum / kPixels;
}

// The sum of squared OKLab distances, pixel by pixel.
double FlatError(const std::vector<Lab>& picture, const Image& shown) {
  double sum = 0;
  for (int i = 0; i < kPixels; ++i) sum += Squared(picture[i], ToLab(shown[i]));
  return sum;
}

// The least flat error any screen can have: every cell tries all 256
// attribute bytes but FLASH (128 colourings), each pixel the nearer colour.
double BruteForceFlat(const std::vector<Lab>& picture) {
  std::array<Lab, 16> palette;
  for (int i = 0; i < 16; ++i) palette[i] = ToLab(Linear(Palette(i)));
  double total = 0;
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 32; ++column) {
      double best = INFINITY;
      for (int attribute = 0; attribute < 128; ++attribute) {
        const int bright = attribute & 0x40 ? 8 : 0;
        const Lab ink = palette[bright | (attribute & 7)];
        const Lab paper = palette[bright | ((attribute >> 3) & 7)];
        double sum = 0;
        for (int y = row * 8; y < row * 8 + 8; ++y) {
          for (int x = column * 8; x < column * 8 + 8; ++x) {
            const Lab& p = picture[y * kWidth + x];
            sum += std::min(Squared(p, ink), Squared(p, paper));
          }
        }
        best = std::min(best, sum);
      }
      total += best;
    }
  }
  return total;
}

// The simplest converters' method.
Image Simple(const std::vector<Lab>& picture) {
  std::array<Lab, 16> palette;
  for (int i = 0; i < 16; ++i) palette[i] = ToLab(Linear(Palette(i)));
  Image shown(kPixels);
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 32; ++column) {
      std::array<int, 16> count{};
      for (int y = row * 8; y < row * 8 + 8; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x) {
          int nearest = 0;
          for (int i = 1; i < 16; ++i) {
            if (i == 8) continue;
            if (Squared(picture[y * kWidth + x], palette[i]) <
                Squared(picture[y * kWidth + x], palette[nearest])) {
              nearest = i;
            }
          }
          ++count[nearest];
        }
      }
      int normal = 0, bright = 0;
      for (int i = 1; i < 8; ++i) normal += count[i];
      for (int i = 9; i < 16; ++i) bright += count[i];
      const int base = bright > normal ? 8 : 0;
      // Black counts with either brightness.
      std::array<int, 8> votes{};
      votes[0] = count[0];
      for (int i = 1; i < 8; ++i) votes[i] = count[base + i];
      int first = 0;
      for (int i = 1; i < 8; ++i)
        if (votes[i] > votes[first]) first = i;
      int second = first == 0 ? 1 : 0;
      for (int i = 0; i < 8; ++i) {
        if (i != first && votes[i] > votes[second]) second = i;
      }
      if (votes[second] == 0) second = first;
      const Lab a = palette[base | first];
      const Lab b = palette[base | second];
      for (int y = row * 8; y < row * 8 + 8; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x) {
          const Lab& p = picture[y * kWidth + x];
          shown[y * kWidth + x] = Linear(Palette(
              Squared(p, b) < Squared(p, a) ? base | second : base | first));
        }
      }
    }
  }
  return shown;
}

Picture ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The header's fields, past any comment lines.
  auto field = [&in]() {
    std::string word;
    while (in >> word && word[0] == '#') {
      std::string rest;
      std::getline(in, rest);
    }
    return word;
  };
  const std::string magic = field();
  const int width = std::atoi(field().c_str());
  const int height = std::atoi(field().c_str());
  const int maximum = std::atoi(field().c_str());
  in.get();
  if (!in || magic != "P6" || maximum != 255)
    throw std::runtime_error("not an 8-bit P6 file: " + path);
  Picture picture(width, height);
  std::vector<char> bytes(static_cast<std::size_t>(width) * height * 3);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("short file: " + path);
  for (std::size_t i = 0; i < picture.pixels().size(); ++i) {
    picture.pixels()[i] = Rgb{static_cast<std::uint8_t>(bytes[3 * i]),
                              static_cast<std::uint8_t>(bytes[3 * i + 1]),
                              static_cast<std::uint8_t>(bytes[3 * i + 2])};
  }
  return picture;
}

void WritePpm(const std::string& path, int width, int height,
              const std::vector<Rgb>& pixels) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  for (const Rgb& p : pixels) {
    out.put(static_cast<char>(p.r))
        .put(static_cast<char>(p.g))
        .put(static_cast<char>(p.b));
  }
}

// ImageMagick's dither to the 15 colours, given the fitted picture.
Image Magick(const std::string& workdir, const Image& picture) {
  std::vector<Rgb> pixels(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    pixels[i] = Rgb{static_cast<std::uint8_t>(Encode(picture[i].r)),
                    static_cast<std::uint8_t>(Encode(picture[i].g)),
                    static_cast<std::uint8_t>(Encode(picture[i].b))};
  }
  WritePpm(workdir + "/fitted.ppm", kWidth, kHeight, pixels);
  std::vector<Rgb> palette;
  for (int i = 0; i < 16; ++i)
    if (i != 8) palette.push_back(Palette(i));
  WritePpm(workdir + "/palette.ppm", 15, 1, palette);
  const std::string command =
      "convert '" + workdir + "/fitted.ppm' -dither FloydSteinberg -remap '" +
      workdir + "/palette.ppm' '" + workdir + "/remapped.ppm'";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("convert failed");
  const Picture remapped = ReadPpm(workdir + "/remapped.ppm");
  Image shown(kPixels);
  for (int i = 0; i < kPixels; ++i) shown[i] = Linear(remapped.pixels()[i]);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane::spectrum;
  if (argc < 3) {
    std::fprintf(stderr, "usage: colour_quality WORKDIR NAME=PICTURE.ppm...\n");
    return 2;
  }
  const std::string workdir = argv[1];
  struct Row {
    std::string name;
    double none_ratio, none, fs, atkinson, ordered, simple, magick;
  };
  std::vector<Row> rows;
  double engine_seconds = 0;
  for (int arg = 2; arg < argc; ++arg) {
    const std::string picture_argument = argv[arg];
    const std::size_t equals = picture_argument.find('=');
    const Picture source = ReadPpm(picture_argument.substr(equals + 1));
    const LinearImage fitted = Resized(source, 256, 192, FitMode::kPad);
    Image picture(kPixels);
    std::vector<Lab> lab(kPixels);
    for (int i = 0; i < kPixels; ++i) {
      const auto& p = fitted.pixels()[i];
      picture[i] = {p.r, p.g, p.b};
      lab[i] = ToLab(picture[i]);
    }
    const Image blurred = Blurred(picture);
    Row row;
    row.name = picture_argument.substr(0, equals) + " " +
               std::to_string(source.width()) + "x" +
               std::to_string(source.height());
    const auto start = std::chrono::steady_clock::now();
    const AttributedScreen none =
        ColourScreen(fitted, Dither::kNone, BrightMode::kAuto);
    const AttributedScreen fs =
        ColourScreen(fitted, Dither::kFloydSteinberg, BrightMode::kAuto);
    const AttributedScreen atkinson =
        ColourScreen(fitted, Dither::kAtkinson, BrightMode::kAuto);
    const AttributedScreen ordered =
        ColourScreen(fitted, Dither::kOrdered, BrightMode::kAuto);
    engine_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    row.none_ratio = FlatError(lab, Decoded(none)) / BruteForceFlat(lab);
    row.none = BlurredError(blurred, Decoded(none));
    row.fs = BlurredError(blurred, Decoded(fs));
    row.atkinson = BlurredError(blurred, Decoded(atkinson));
    row.ordered = BlurredError(blurred, Decoded(ordered));
    row.simple = BlurredError(blurred, Simple(lab));
    row.magick = BlurredError(blurred, Magick(workdir, picture));
    // COLOUR_QUALITY_KEEP=DIR keeps each method's screen there to look at.
    if (const char* keep = std::getenv("COLOUR_QUALITY_KEEP")) {
      const std::string stem =
          std::string(keep) + "/" + picture_argument.substr(0, equals);
      auto save = [&](const std::string& method, const Image& image) {
        std::vector<Rgb> pixels(kPixels);
        for (int i = 0; i < kPixels; ++i) {
          pixels[i] = Rgb{static_cast<std::uint8_t>(Encode(image[i].r)),
                          static_cast<std::uint8_t>(Encode(image[i].g)),
                          static_cast<std::uint8_t>(Encode(image[i].b))};
        }
        WritePpm(stem + "-" + method + ".ppm", kWidth, kHeight, pixels);
      };
      save("0picture", picture);
      save("none", Decoded(none));
      save("fs", Decoded(fs));
      save("atkinson", Decoded(atkinson));
      save("ordered", Decoded(ordered));
      save("simple", Simple(lab));
      save("magick", Magick(workdir, picture));
    }
    rows.push_back(row);
  }
  std::printf("%-20s %9s | %7s %7s %7s %7s %7s %7s | %6s %6s %6s\n", "picture",
              "none/bf", "none", "fs", "atkins", "ordered", "simple", "magick",
              "fs/non", "fs/sim", "fs/mag");
  double g[9] = {};
  for (const Row& r : rows) {
    std::printf(
        "%-20s %9.6f | %7.5f %7.5f %7.5f %7.5f %7.5f %7.5f | %6.3f %6.3f "
        "%6.3f\n",
        r.name.c_str(), r.none_ratio, r.none, r.fs, r.atkinson, r.ordered,
        r.simple, r.magick, r.fs / r.none, r.fs / r.simple, r.fs / r.magick);
    const double values[9] = {r.none_ratio, r.none,        r.fs,
                              r.atkinson,   r.ordered,     r.simple,
                              r.magick,     r.fs / r.none, r.fs / r.simple};
    for (int i = 0; i < 9; ++i) g[i] += std::log(values[i]);
  }
  double gm[10];
  for (int i = 0; i < 9; ++i) gm[i] = std::exp(g[i] / rows.size());
  gm[9] = gm[2] / gm[6];
  std::printf(
      "%-20s %9.6f | %7.5f %7.5f %7.5f %7.5f %7.5f %7.5f | %6.3f %6.3f %6.3f\n",
      "geometric mean", gm[0], gm[1], gm[2], gm[3], gm[4], gm[5], gm[6], gm[7],
      gm[8], gm[9]);
  std::printf("engine: %.2f ms per picture for the four conversions\n",
              1000 * engine_seconds / rows.size());
  return 0;
}
