/*
 * Turns a screen file's bytes into one colour index per pixel, and builds the palette those
 * indexes select from. The file's length decides the layout; each pixel then takes the ink or
 * paper of its 8 by 8 cell.
 */
#include "app/screen_picture.hpp"

#include <algorithm>
#include <string_view>

#include "app/screen_conversion.hpp"

namespace morvane::app {
namespace {

constexpr std::string_view kPlus3DosSignature = "PLUS3DOS\x1A";
constexpr std::uint8_t kPlainAttribute = 0x38;
constexpr std::uint8_t kBrightBit = 0x40;

}  // namespace

std::array<Rgb, kSpectrumColours> SpectrumPalette() {
  std::array<Rgb, kSpectrumColours> palette{};
  for (std::size_t index = 0; index < kSpectrumColours; ++index) {
    // Black has no component to raise, so indexes 0 and 8 are the same colour.
    const std::uint8_t level = index >= 8 ? 0xFF : 0xC0;
    palette[index] = Rgb{static_cast<std::uint8_t>(index & 2 ? level : 0),
                         static_cast<std::uint8_t>(index & 4 ? level : 0),
                         static_cast<std::uint8_t>(index & 1 ? level : 0)};
  }
  return palette;
}

std::optional<ScreenPicture> DecodeScreenFile(
    std::span<const std::uint8_t> file) {
  std::span<const std::uint8_t> screen;
  if (file.size() == kDisplayFileSize || file.size() == kAttributedScreenSize) {
    screen = file;
  } else if (file.size() == kPlus3DosScreenSize &&
             std::equal(kPlus3DosSignature.begin(), kPlus3DosSignature.end(),
                        file.begin())) {
    // Without the header the size is that of an attributed screen, which the loop below tests for.
    screen = file.subspan(kPlus3DosHeaderSize);
  } else {
    return std::nullopt;
  }

  ScreenPicture picture;
  for (std::size_t y = 0; y < kPictureHeight; ++y) {
    const std::size_t line = ScreenLineOffset(y);
    for (std::size_t column = 0; column < kPictureWidth / 8; ++column) {
      const std::uint8_t attribute =
          screen.size() == kDisplayFileSize
              ? kPlainAttribute
              : screen[kDisplayFileSize + (y / 8) * 32 + column];
      // BRIGHT lifts both colours: attribute 0x46 gives ink 14 and paper 8.
      const std::uint8_t bright = attribute & kBrightBit ? 8 : 0;
      const auto ink = static_cast<std::uint8_t>(bright | (attribute & 7));
      const auto paper =
          static_cast<std::uint8_t>(bright | ((attribute >> 3) & 7));
      const std::uint8_t bits = screen[line + column];
      for (std::size_t bit = 0; bit < 8; ++bit) {
        picture[y * kPictureWidth + column * 8 + bit] =
            (bits >> (7 - bit)) & 1 ? ink : paper;
      }
    }
  }
  return picture;
}

}  // namespace morvane::app
