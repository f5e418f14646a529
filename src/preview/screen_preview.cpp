/*
 * Turns a Spectrum screen's bytes into what DrawPreview reads: the display file becomes dots, the
 * attributes become colour squares and their key.
 */
#include "preview/screen_preview.hpp"

#include <algorithm>

#include "spectrum/attribute.hpp"
#include "spectrum/colour_words.hpp"
#include "spectrum/screen_picture.hpp"

namespace morvane::preview {

text::PicturePalette SpectrumPicturePalette() {
  text::PicturePalette colours;
  const auto palette = spectrum::SpectrumPalette();
  // One index runs through both palettes, so a difference in size must stop the build.
  static_assert(palette.size() == colours.size());
  for (std::size_t colour = 0; colour < palette.size(); ++colour) {
    colours[colour] = {palette[colour].r, palette[colour].g, palette[colour].b};
  }
  return colours;
}

DotGrid PictureOfScreen(
    std::span<const std::uint8_t, spectrum::kDisplayFileSize> display_file) {
  return DotGrid(spectrum::kScreenWidth, spectrum::kScreenHeight,
                 spectrum::LinesOfDisplayFile(display_file));
}

void GiveScreenColours(PreviewContent& content,
                       std::span<const std::uint8_t> attributes,
                       bool key_when_plain) {
  // True for an empty span as well, which therefore never sets colours.
  const bool plain = std::all_of(
      attributes.begin(), attributes.end(),
      [](std::uint8_t byte) { return byte == spectrum::kPlainAttribute; });
  if (plain && !key_when_plain) return;
  const spectrum::ColourKey key = spectrum::ColourKeyOf(attributes);
  content.key = key.key;
  content.short_key = key.short_key;
  if (!plain) {
    content.colours.assign(attributes.begin(), attributes.end());
    // The pane uses the colours only when their count matches the squares: 256 x 192 pixels in 8 x
    // 8 cells take 32 x 24 = 768 bytes.
    content.square_width = spectrum::kCellSize;
    content.square_height = spectrum::kCellSize;
  }
}

}  // namespace morvane::preview
