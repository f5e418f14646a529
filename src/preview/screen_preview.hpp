#pragma once

#include <cstdint>
#include <span>

#include "preview/dot_grid.hpp"
#include "preview/preview_pane.hpp"
#include "spectrum/screen_geometry.hpp"
#include "text/picture_colours.hpp"

// A Spectrum screen as the preview shows it: its display file as dots, its
// attributes as the squares' colours with their key, in the Spectrum's
// palette.
namespace morvane::preview {

// The Spectrum's sixteen colours as the side area is told them: its
// pictures' colour numbers are an attribute's.
text::PicturePalette SpectrumPicturePalette();

// The display file's picture, row by row, top line first.
DotGrid PictureOfScreen(
    std::span<const std::uint8_t, spectrum::kDisplayFileSize> display_file);

// Gives `content` the colours of a screen's 768 attribute bytes, one for
// each of its cells, and their key; none for a screen of the plain black on
// white alone, which keeps its plain look, and its key too unless
// `key_when_plain` (a screen file, whose attributes the user looks at).
void GiveScreenColours(PreviewContent& content,
                       std::span<const std::uint8_t> attributes,
                       bool key_when_plain);

}  // namespace morvane::preview
