#include "app/screen_conversion.hpp"

#include <cstring>

namespace morvane::app {

void ConvertScreen(const SourceImage& source, ScreenImage& screen) {
  // The last stored row is the picture's top line, so screen line y comes
  // from stored row 191 - y. Each line is 32 consecutive bytes on both
  // sides; only the line order differs.
  for (std::size_t y = 0; y < kPictureLines; ++y) {
    const std::uint8_t* from =
        source.data() + kPixelDataOffset + (kPictureLines - 1 - y) * kRowBytes;
    std::uint8_t* to = screen.data() + ScreenLineOffset(y);
    // A line is inverted a machine word at a time; byte order within the
    // line does not matter for a complement.
    for (std::size_t c = 0; c < kRowBytes; c += sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, from + c, sizeof word);
      word = ~word;
      std::memcpy(to + c, &word, sizeof word);
    }
  }
}

}  // namespace morvane::app
