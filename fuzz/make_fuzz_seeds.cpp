// Writes the seed inputs of the fuzzers, so that no binary file needs to be
// kept in the repository:
//   make_fuzz_seeds BITMAP_DIR NAME_DIR
// BITMAP_DIR gets small valid bitmaps of every accepted header form, row
// order and palette order, near misses of each rule, raw sources, and short
// header-only inputs that the bitmap fuzzer pads to a chosen length. NAME_DIR
// gets file names with terminal escapes, controls, invalid UTF-8, wide,
// combining and right-to-left characters.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::BitmapOptions;

bool WriteSeed(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A header-only input for the fuzzer's padding: the bitmap's first bytes and
// two bytes that choose the padded file's length (6200 + the value).
Bytes HeaderSeed(const Bytes& bitmap, std::size_t kept, std::size_t length) {
  Bytes seed(bitmap.begin(), bitmap.begin() + static_cast<long>(kept));
  const std::size_t selector = length - 6200;
  seed.push_back(static_cast<std::uint8_t>(selector));
  seed.push_back(static_cast<std::uint8_t>(selector >> 8));
  return seed;
}

bool WriteBitmapSeeds(const std::filesystem::path& dir) {
  const testing::Picture picture = testing::AsymmetricPicture();
  struct Seed {
    std::string name;
    Bytes bytes;
  };
  std::vector<Seed> seeds;
  for (const std::uint32_t info_size : {40u, 52u, 56u, 108u, 124u}) {
    for (const std::int32_t height : {192, -192}) {
      for (const bool white_first : {false, true}) {
        seeds.push_back(
            {"bitmap_" + std::to_string(info_size) +
                 (height < 0 ? "_top_down" : "_bottom_up") +
                 (white_first ? "_white_first" : "_black_first") + ".bmp",
             testing::MakeBitmap(picture, {.info_size = info_size,
                                           .height = height,
                                           .white_first = white_first})});
      }
    }
  }
  const auto add = [&](std::string name, const BitmapOptions& options) {
    seeds.push_back({std::move(name), testing::MakeBitmap(picture, options)});
  };
  add("no_colour_table.bmp", {.with_table = false});
  add("gap_before_pixels.bmp", {.white_first = true, .gap = 16});
  add("longest_accepted.bmp", {.info_size = 124, .length = 12411});
  add("two_records.bmp", {.length = 12412});
  add("one_byte_short.bmp", {.length = 6205});
  add("wide_and_low.bmp", {.width = 512, .height = 96});
  add("four_bits.bmp", {.bits_per_pixel = 4});
  add("compressed.bmp", {.compression = 1});
  add("pixels_past_the_end.bmp", {.pixel_offset_field = 7000});
  add("pixels_inside_the_header.bmp", {.pixel_offset_field = 20});
  add("unknown_header_size.bmp", {.info_size = 64});

  Bytes raw(6206);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    raw[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }
  seeds.push_back({"raw_pattern.bin", raw});
  seeds.push_back({"raw_zeros.bin", Bytes(6206, 0)});

  // Headers alone, padded by the fuzzer to exactly the length at which the
  // pixel data ends and one byte less.
  const Bytes top_down = testing::MakeBitmap(
      picture, {.info_size = 124, .height = -192, .white_first = true});
  const std::size_t headers = 14 + 124 + 8;
  seeds.push_back(
      {"header_124_fits.bin", HeaderSeed(top_down, headers, headers + 6144)});
  seeds.push_back({"header_124_one_short.bin",
                   HeaderSeed(top_down, headers, headers + 6143)});
  const Bytes plain = testing::MakeBitmap(picture);
  seeds.push_back({"header_40_shortest.bin", HeaderSeed(plain, 62, 6206)});
  seeds.push_back({"header_40_longest.bin", HeaderSeed(plain, 62, 12411)});

  for (const Seed& seed : seeds) {
    if (!WriteSeed(dir / seed.name, seed.bytes)) return false;
  }
  return true;
}

bool WriteNameSeeds(const std::filesystem::path& dir) {
  const std::string_view kNames[] = {
      "picture.bmp",
      "\x1B[31mred\x1B[0m.bmp",
      "\x1B]0;a new title\x07.bmp",
      "\x1B[2J\x1B[H\x1B[10;10H moved.bmp",
      "bell\x07 back\x08 cr\r lf\n tab\t del\x7F.bmp",
      "\xC2\x9B"
      "31m C1 CSI.bmp",
      "\x9B"
      "31m raw C1 byte.bmp",
      "\xFF\xFE invalid bytes.bmp",
      "\xC0\xAF overlong slash.bmp",
      "\xE0\x80\xAF overlong three.bmp",
      "\xED\xA0\x80 surrogate.bmp",
      "\xF4\x90\x80\x80 past the last code point.bmp",
      "cut off \xE6\x97",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bmp",
      "\xF0\x9F\x96\xBC\xEF\xB8\x8F picture.bmp",
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91"
      "\xA7.bmp",
      "cafe\xCC\x81.bmp",
      "\xCC\x81 leading mark.bmp",
      "a\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85\xCC\x86\xCC\x87 marks.bmp",
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.bmp",
      "\xE2\x80\xAEpmb.gnp",
      "\xEF\xBC\xA1\xEF\xBC\xA2 fullwidth.bmp",
      "\xE1\x84\x80\xE1\x85\xA1 jamo.bmp",
      "\xE2\x80\x8B zero width space.bmp",
  };
  int number = 0;
  for (const std::string_view name : kNames) {
    const Bytes bytes(name.begin(), name.end());
    if (!WriteSeed(dir / ("name_" + std::to_string(++number)), bytes)) {
      return false;
    }
  }
  const Bytes longest(255, 'x');
  return WriteSeed(dir / "name_255_bytes", longest);
}

}  // namespace
}  // namespace morvane::app

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds BITMAP_DIR NAME_DIR\n");
    return 2;
  }
  std::error_code error;
  for (const char* dir : {argv[1], argv[2]}) {
    std::filesystem::create_directories(dir, error);
    if (error) {
      std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", dir,
                   error.message().c_str());
      return 1;
    }
  }
  if (!morvane::app::WriteBitmapSeeds(argv[1]) ||
      !morvane::app::WriteNameSeeds(argv[2])) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write a seed\n");
    return 1;
  }
  return 0;
}
