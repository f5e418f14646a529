#include "app/screen_conversion.hpp"

namespace morvane::app {

void ConvertScreen(const SourceImage& source, ScreenImage& screen) {
  // The last stored row is the picture's top line, so screen line y comes
  // from stored row 191 - y. Each line is 32 consecutive bytes on both
  // sides; only the line order differs.
  for (std::size_t y = 0; y < kPictureLines; ++y) {
    const std::uint8_t* from =
        source.data() + kPixelDataOffset + (kPictureLines - 1 - y) * kRowBytes;
    std::uint8_t* to = screen.data() + ScreenLineOffset(y);
    for (std::size_t c = 0; c < kRowBytes; ++c) {
      to[c] = static_cast<std::uint8_t>(~from[c]);
    }
  }
}

}  // namespace morvane::app
