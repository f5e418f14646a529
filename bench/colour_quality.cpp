// How close the colour screens come to their pictures, measured as the eye
// sees a screen (bench/colour_quality_measures.hpp has the measures). Each
// picture is fitted to 256 x 192 once and every method works on that same
// picture, in one run:
//   none      --dither=none, and its flat error over an independent brute
//             force of every attribute of every cell (must be 1.000)
//   fs, atkinson, ordered
//             the engine's dithers (fs is the default)
//   simple    each pixel to the nearest of the 15 colours, then per cell the
//             brightness most pixels have and its two most frequent colours
//   free      a clash-free Floyd-Steinberg dither in linear light to the 15
//             colours, no cell rule: the limit a cell rule is measured by
//   magick    ImageMagick's -dither FloydSteinberg -remap to the 15 colours,
//             which ignores the cells too
// Usage: colour_quality WORKDIR KIND/NAME=PICTURE.ppm...
// KIND is photo (a picture with colour), gradient (a smooth colour gradient),
// grey (a picture without chroma) or grey-gradient. With
// COLOUR_QUALITY_GALLERY=DIR each picture's source and methods are written
// there as NAME-N-METHOD.ppm; COLOUR_QUALITY_CONVERT names ImageMagick's
// convert (convert-im6.q16 by default).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour_quality_measures.hpp"
#include "picture/image.hpp"
#include "picture/resize.hpp"
#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_screen.hpp"
#include "spectrum/screen_picture.hpp"

namespace {

using colour_quality::Colour;
using colour_quality::Image;
using colour_quality::kHeight;
using colour_quality::kPixels;
using colour_quality::kWidth;
using colour_quality::Lab;
using colour_quality::Measures;
using colour_quality::PaletteColour;
using colour_quality::Squared;
using colour_quality::ToLab;
using morvane::picture::Picture;
using morvane::picture::Rgb;
using morvane::spectrum::AttributedScreen;

using Indices = std::vector<std::uint8_t>;  // palette index per pixel

std::array<Lab, 16> LabPalette() {
  std::array<Lab, 16> palette;
  for (int i = 0; i < 16; ++i) palette[i] = ToLab(PaletteColour(i));
  return palette;
}

// The screen as the Spectrum shows it, through the library's own reading
// of a 6912-byte screen file.
Indices Decoded(const AttributedScreen& screen) {
  std::vector<std::uint8_t> file(screen.display.begin(), screen.display.end());
  file.insert(file.end(), screen.attributes.begin(), screen.attributes.end());
  const std::optional<morvane::spectrum::ScreenPicture> picture =
      morvane::spectrum::DecodeScreenFile(file);
  if (!picture) throw std::runtime_error("not a screen file");
  return Indices(picture->begin(), picture->end());
}

// The sum of squared OKLab distances, pixel by pixel.
double FlatError(const std::vector<Lab>& picture, const Indices& shown) {
  const std::array<Lab, 16> palette = LabPalette();
  double sum = 0;
  for (int i = 0; i < kPixels; ++i)
    sum += Squared(picture[i], palette[shown[i]]);
  return sum;
}

// The least flat error any screen can have: every cell tries all 256
// attribute bytes but FLASH (128 colourings), each pixel the nearer colour;
// a cell where no pixel has chroma 0.02 only those of black and white, so
// that a grey stays grey.
double BruteForceFlat(const std::vector<Lab>& picture) {
  const std::array<Lab, 16> palette = LabPalette();
  double total = 0;
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 32; ++column) {
      bool neutral = true;
      for (int y = row * 8; y < row * 8 + 8; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x)
          neutral =
              neutral && colour_quality::Chroma(picture[y * kWidth + x]) < 0.02;
      }
      double best = INFINITY;
      for (int attribute = 0; attribute < 128; ++attribute) {
        const int ink_colour = attribute & 7;
        const int paper_colour = (attribute >> 3) & 7;
        if (neutral && ((ink_colour != 0 && ink_colour != 7) ||
                        (paper_colour != 0 && paper_colour != 7)))
          continue;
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
Indices Simple(const std::vector<Lab>& picture) {
  const std::array<Lab, 16> palette = LabPalette();
  Indices shown(kPixels);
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
          shown[y * kWidth + x] = static_cast<std::uint8_t>(
              Squared(p, b) < Squared(p, a) ? base | second : base | first);
        }
      }
    }
  }
  return shown;
}

// Floyd-Steinberg in linear light to the nearest of the 15 colours, nearest
// in linear light too (nearest in OKLab runs away: the error it leaves is
// not the one it measured), serpentine, the pixel and its carried error
// clamped to the screen's range: every pixel free to take any colour.
Indices ClashFree(const Image& picture) {
  std::array<Colour, 16> light;
  for (int i = 0; i < 16; ++i) light[i] = PaletteColour(i);
  Image work = picture;
  Indices shown(kPixels);
  auto carry = [&](int x, int y, const Colour& error, double share) {
    if (x < 0 || x >= kWidth || y >= kHeight) return;
    Colour& c = work[y * kWidth + x];
    c.r += error.r * share;
    c.g += error.g * share;
    c.b += error.b * share;
  };
  for (int y = 0; y < kHeight; ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    for (int k = 0; k < kWidth; ++k) {
      const int x = forward ? k : kWidth - 1 - k;
      const Colour& c = work[y * kWidth + x];
      const Colour want{std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0),
                        std::clamp(c.b, 0.0, 1.0)};
      int nearest = 0;
      double least = INFINITY;
      for (int i = 0; i < 16; ++i) {
        const double d = (want.r - light[i].r) * (want.r - light[i].r) +
                         (want.g - light[i].g) * (want.g - light[i].g) +
                         (want.b - light[i].b) * (want.b - light[i].b);
        if (i != 8 && d < least) {
          least = d;
          nearest = i;
        }
      }
      shown[y * kWidth + x] = static_cast<std::uint8_t>(nearest);
      const Colour error{want.r - light[nearest].r, want.g - light[nearest].g,
                         want.b - light[nearest].b};
      carry(x + step, y, error, 7.0 / 16);
      carry(x - step, y + 1, error, 3.0 / 16);
      carry(x, y + 1, error, 5.0 / 16);
      carry(x + step, y + 1, error, 1.0 / 16);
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
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<Rgb> Encoded(const Image& image) {
  std::vector<Rgb> pixels(image.size());
  for (std::size_t i = 0; i < image.size(); ++i) {
    pixels[i] =
        Rgb{static_cast<std::uint8_t>(colour_quality::Encode(image[i].r)),
            static_cast<std::uint8_t>(colour_quality::Encode(image[i].g)),
            static_cast<std::uint8_t>(colour_quality::Encode(image[i].b))};
  }
  return pixels;
}

// ImageMagick's dither to the 15 colours, given the fitted picture.
Indices Magick(const std::string& workdir, const Image& picture) {
  WritePpm(workdir + "/fitted.ppm", kWidth, kHeight, Encoded(picture));
  std::vector<Rgb> palette;
  std::map<std::array<std::uint8_t, 3>, std::uint8_t> index_of;
  for (int i = 0; i < 16; ++i) {
    if (i == 8) continue;
    const auto levels = colour_quality::PaletteLevels(i);
    palette.push_back(Rgb{levels[0], levels[1], levels[2]});
    index_of[levels] = static_cast<std::uint8_t>(i);
  }
  WritePpm(workdir + "/palette.ppm", 15, 1, palette);
  const char* convert = std::getenv("COLOUR_QUALITY_CONVERT");
  const std::string command =
      std::string(convert != nullptr ? convert : "convert-im6.q16") + " '" +
      workdir + "/fitted.ppm' -dither FloydSteinberg -remap '" + workdir +
      "/palette.ppm' '" + workdir + "/remapped.ppm'";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("convert failed");
  const Picture remapped = ReadPpm(workdir + "/remapped.ppm");
  Indices shown(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    const Rgb& p = remapped.pixels()[i];
    const auto found = index_of.find({p.r, p.g, p.b});
    if (found == index_of.end())
      throw std::runtime_error("remap gave a colour outside the palette");
    shown[i] = found->second;
  }
  return shown;
}

constexpr int kMethods = 7;
constexpr std::array<const char*, kMethods> kMethodNames = {
    "none", "fs", "atkinson", "ordered", "simple", "free", "magick"};

struct Result {
  std::string name, kind;
  double none_ratio = 0;
  std::array<Measures, kMethods> methods;
};

bool Grey(const Result& r) { return r.kind.starts_with("grey"); }
bool Gradient(const Result& r) { return r.kind.ends_with("gradient"); }

void PrintTable(const std::vector<Result>& results) {
  std::printf("%-22s %-8s | %7s %7s %7s | %6s %6s | %6s | %5s %5s | %5s\n",
              "picture", "method", "sigma1", "sigma2", "sigma4", "hue",
              "chroma", "mosaic", "rowL", "colL", "chrom");
  for (const Result& r : results) {
    for (int m = 0; m < kMethods; ++m) {
      const Measures& x = r.methods[m];
      char hue[16] = "     -", chroma[16] = "     -";
      if (x.has_chroma) {
        std::snprintf(hue, sizeof hue, "%6.2f", x.hue_error);
        std::snprintf(chroma, sizeof chroma, "%6.3f", x.chroma_ratio);
      }
      std::printf(
          "%-22s %-8s | %7.5f %7.5f %7.5f | %s %s | %6.4f | %5.1f %5.1f | "
          "%5d\n",
          m == 0 ? r.name.c_str() : "", kMethodNames[m], x.blurred[0],
          x.blurred[1], x.blurred[2], hue, chroma, x.mosaic, x.row_lightness,
          x.column_lightness, x.chromatic_cells);
    }
  }
}

// Geometric means over the pictures with colour, the worst lightness
// profile over the gradients, the chromatic cells over the grey pictures.
void PrintSummary(const std::vector<Result>& results) {
  std::printf(
      "\n%-8s | geometric mean over pictures with colour              | "
      "gradients   | grey\n",
      "");
  std::printf("%-8s | %7s %7s %7s | %6s %6s | %6s | %5s %5s | %5s\n", "method",
              "sigma1", "sigma2", "sigma4", "hue", "chroma", "mosaic", "rowL",
              "colL", "chrom");
  for (int m = 0; m < kMethods; ++m) {
    double logs[6] = {};
    int counts[6] = {};
    double row_worst = 0, column_worst = 0;
    int chromatic = 0;
    auto add = [&](int i, double v) {
      logs[i] += std::log(std::max(v, 1e-9));
      ++counts[i];
    };
    for (const Result& r : results) {
      const Measures& x = r.methods[m];
      if (Gradient(r)) {
        row_worst = std::max(row_worst, x.row_lightness);
        column_worst = std::max(column_worst, x.column_lightness);
      }
      if (Grey(r)) chromatic += x.chromatic_cells;
      if (r.kind != "photo") continue;
      for (int i = 0; i < 3; ++i) add(i, x.blurred[i]);
      if (x.has_chroma) {
        add(3, x.hue_error);
        add(4, x.chroma_ratio);
      }
      add(5, x.mosaic);
    }
    double g[6];
    for (int i = 0; i < 6; ++i)
      g[i] = counts[i] > 0 ? std::exp(logs[i] / counts[i]) : 0;
    std::printf(
        "%-8s | %7.5f %7.5f %7.5f | %6.2f %6.3f | %6.4f | %5.1f %5.1f | "
        "%5d\n",
        kMethodNames[m], g[0], g[1], g[2], g[3], g[4], g[5], row_worst,
        column_worst, chromatic);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using morvane::picture::FitMode;
  using morvane::picture::LinearImage;
  using morvane::picture::Resized;
  using morvane::spectrum::BrightMode;
  using morvane::spectrum::ColourScreen;
  using morvane::spectrum::Dither;
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: colour_quality WORKDIR KIND/NAME=PICTURE.ppm...\n");
    return 2;
  }
  const std::string workdir = argv[1];
  const char* gallery = std::getenv("COLOUR_QUALITY_GALLERY");
  std::vector<Result> results;
  double engine_seconds = 0;
  for (int arg = 2; arg < argc; ++arg) {
    const std::string argument = argv[arg];
    const std::size_t slash = argument.find('/');
    const std::size_t equals = argument.find('=');
    if (slash == std::string::npos || equals == std::string::npos ||
        slash > equals) {
      std::fprintf(stderr, "not KIND/NAME=PICTURE.ppm: %s\n", argument.c_str());
      return 2;
    }
    Result result;
    result.kind = argument.substr(0, slash);
    const std::string name = argument.substr(slash + 1, equals - slash - 1);
    const Picture source = ReadPpm(argument.substr(equals + 1));
    result.name = name + " " + std::to_string(source.width()) + "x" +
                  std::to_string(source.height());
    const LinearImage fitted = Resized(source, kWidth, kHeight, FitMode::kPad);
    Image picture(kPixels);
    std::vector<Lab> lab(kPixels);
    for (int i = 0; i < kPixels; ++i) {
      const auto& p = fitted.pixels()[i];
      picture[i] = {p.r, p.g, p.b};
      lab[i] = ToLab(picture[i]);
    }
    const colour_quality::Source measured(picture);
    std::array<Indices, kMethods> shown;
    const auto start = std::chrono::steady_clock::now();
    const std::array<Dither, 4> dithers = {Dither::kNone,
                                           Dither::kFloydSteinberg,
                                           Dither::kAtkinson, Dither::kOrdered};
    for (int m = 0; m < 4; ++m)
      shown[m] = Decoded(ColourScreen(fitted, dithers[m], BrightMode::kAuto));
    engine_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    shown[4] = Simple(lab);
    shown[5] = ClashFree(picture);
    shown[6] = Magick(workdir, picture);
    result.none_ratio = FlatError(lab, shown[0]) / BruteForceFlat(lab);
    for (int m = 0; m < kMethods; ++m)
      result.methods[m] = colour_quality::Measure(measured, shown[m]);
    if (gallery != nullptr) {
      const std::string stem = std::string(gallery) + "/" + name;
      WritePpm(stem + "-0-source.ppm", kWidth, kHeight, Encoded(picture));
      for (int m = 0; m < kMethods; ++m) {
        WritePpm(
            stem + "-" + std::to_string(m + 1) + "-" + kMethodNames[m] + ".ppm",
            kWidth, kHeight, Encoded(colour_quality::Shown(shown[m])));
      }
    }
    results.push_back(result);
  }
  PrintTable(results);
  PrintSummary(results);
  std::printf("\n--dither=none's flat error over the brute force's:");
  double worst = 0;
  for (const Result& r : results) worst = std::max(worst, r.none_ratio);
  std::printf(" worst %.6f (1 is the exact optimum)\n", worst);
  std::printf("engine: %.2f ms per picture for the four conversions\n",
              1000 * engine_seconds / results.size());
  return 0;
}
