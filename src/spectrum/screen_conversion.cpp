#include "spectrum/screen_conversion.hpp"

#include <cstring>

namespace morvane::spectrum {
namespace {

// A whole 32-byte pixel row handled as one value: GCC and Clang load,
// complement and store it as one AVX2 register, or as two SSE2 registers
// where AVX2 is not available.
using Row = std::uint8_t __attribute__((vector_size(kLineBytes)));

[[gnu::always_inline]] inline void CopyInverted(const std::uint8_t* from,
                                                std::uint8_t* to) {
  Row row;
  std::memcpy(&row, from, sizeof row);
  row = ~row;
  std::memcpy(to, &row, sizeof row);
}

}  // namespace

// The default -O2 build targets the x86-64 baseline, SSE2, where a row takes
// two loads and two stores; the C library's memcpy picks AVX2 at run time,
// and so does this, through a second version of the function that the
// loader selects on processors that have it.
#if defined(__x86_64__) && defined(__ELF__)
[[gnu::target_clones("avx2", "default")]]
#endif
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
                         (kScreenHeight - 1 - y) * kLineBytes,
                     to);
        to += kLineBytes;
      }
    }
  }
}

}  // namespace morvane::spectrum
