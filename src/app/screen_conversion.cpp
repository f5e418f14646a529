#include "app/screen_conversion.hpp"

#include <cstring>

namespace morvane::app {
namespace {

// Sixteen bytes handled as one value: GCC and Clang turn this into a single
// vector load, complement and store on every target, where a byte or word
// loop would not be vectorized at -O2.
using Chunk = std::uint64_t __attribute__((vector_size(16)));
static_assert(kRowBytes % sizeof(Chunk) == 0);

void CopyInverted(const std::uint8_t* from, std::uint8_t* to) {
  for (std::size_t c = 0; c < kRowBytes; c += sizeof(Chunk)) {
    Chunk chunk;
    std::memcpy(&chunk, from + c, sizeof chunk);
    chunk = ~chunk;
    std::memcpy(to + c, &chunk, sizeof chunk);
  }
}

}  // namespace

void ConvertScreen(const SourceImage& source, ScreenImage& screen) {
  // The screen is written front to back, in display-file order: thirds of
  // 64 lines, then the pixel row within a character row, then the character
  // row. Screen line y comes from stored row 191 - y, since the last stored
  // row is the picture's top line.
  std::uint8_t* to = screen.data();
  for (std::size_t third = 0; third < 3; ++third) {
    for (std::size_t pixel_row = 0; pixel_row < 8; ++pixel_row) {
      for (std::size_t cell_row = 0; cell_row < 8; ++cell_row) {
        const std::size_t y = third * 64 + cell_row * 8 + pixel_row;
        CopyInverted(source.data() + kPixelDataOffset +
                         (kPictureLines - 1 - y) * kRowBytes,
                     to);
        to += kRowBytes;
      }
    }
  }
}

}  // namespace morvane::app
