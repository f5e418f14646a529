// Fuzzes the GIF reader (giflib behind Morvane's canvas and colour
// handling): arbitrary bytes as a file's whole content.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/gif_picture.hpp"
#include "picture_checks.hpp"

namespace {

// The canvas the reader would make: the screen, grown to the first frame.
bool CanvasFuzzed(std::span<const std::uint8_t> file) {
  using morvane::fuzz::Little16;
  if (file.size() < 13) return true;
  std::int64_t width = Little16(file, 6);
  std::int64_t height = Little16(file, 8);
  std::size_t at = 13;
  if ((file[10] & 0x80) != 0) at += 3u << ((file[10] & 0x07) + 1);
  // Extensions (0x21, a label, sub-blocks) up to the first frame.
  while (at < file.size() && file[at] == 0x21) {
    at += 2;
    while (at < file.size() && file[at] != 0) at += 1 + file[at];
    ++at;
  }
  if (at + 9 < file.size() && file[at] == 0x2C) {
    width = std::max<std::int64_t>(
        width, Little16(file, at + 1) + Little16(file, at + 5));
    height = std::max<std::int64_t>(
        height, Little16(file, at + 3) + Little16(file, at + 7));
  }
  return morvane::fuzz::FuzzedSize(width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane;
  const std::span<const std::uint8_t> file(data, size);
  if (!CanvasFuzzed(file)) return 0;
  fuzz::CheckRead(picture::ReadGifPicture(file));
  return 0;
}
