// Fuzzes the PNG reader (libpng's simplified interface behind Morvane's
// own header check): arbitrary bytes as a file's whole content.

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/png_picture.hpp"
#include "picture_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane;
  const std::span<const std::uint8_t> file(data, size);
  // The IHDR's width and height.
  if (size >= 24 &&
      !fuzz::FuzzedSize(fuzz::Big32(file, 16), fuzz::Big32(file, 20))) {
    return 0;
  }
  fuzz::CheckRead(picture::ReadPngPicture(file));
  return 0;
}
