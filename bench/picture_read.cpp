// Reads one picture file as a conversion does, for the whole-process
// measurements of bench/picture_read.sh:
//   picture_read FILE [REPEATS]
// reads FILE into memory once, decodes it REPEATS times (default 1) at the
// screen's size and prints its size and the fastest and median decode times
// in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "picture/picture_file.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: picture_read FILE [REPEATS]\n");
    return 2;
  }
  const int repeats = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  std::vector<double> times;
  int width = 0;
  int height = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const morvane::picture::PictureRead read =
        morvane::picture::ReadPictureFile(bytes, {256, 192});
    const auto end = std::chrono::steady_clock::now();
    if (!read.Read()) {
      std::fprintf(stderr, "picture_read: %s: %s\n", argv[1],
                   read.reason.c_str());
      return 1;
    }
    width = read.picture.width();
    height = read.picture.height();
    times.push_back(
        std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: %d x %d, fastest %.1f ms, median %.1f ms over %d\n", argv[1],
              width, height, times.front(), times[times.size() / 2], repeats);
  return 0;
}
