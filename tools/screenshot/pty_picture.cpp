/*
 * Turns the terminal session's current screen into a picture that no longer depends on it. Cells
 * are read row by row from 1-based coordinates and appended in that order, which ScreenPicture::At
 * relies on for its 0-based lookup. Each colour is resolved to plain RGB before reverse video is
 * applied.
 */
#include "pty_picture.hpp"

#include <utility>

namespace morvane::screenshot {
namespace {

Rgb PaletteColour(int index) {
  if (index < 16) return AnsiColour(index);
  if (index < 232) {
    // The 6 x 6 x 6 colour cube.
    static constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
    // Index 208 gives cube 192, so levels 5, 2 and 0: the orange 255, 135, 0.
    const int cube = index - 16;
    return {kLevels[cube / 36], kLevels[(cube / 6) % 6], kLevels[cube % 6]};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

Rgb ColourOf(int index, const unsigned char (&rgb)[3], Rgb default_colour) {
  // -2 marks a direct 24-bit colour; other values outside 0-255 fall back to the default.
  if (index == -2) return {rgb[0], rgb[1], rgb[2]};
  if (index < 0 || index > 255) return default_colour;
  return PaletteColour(index);
}

}  // namespace

ScreenPicture PictureFromSession(const testing::PtySession& session) {
  ScreenPicture picture;
  picture.columns = session.Columns();
  picture.rows = session.Rows();
  picture.cells.reserve(
      static_cast<std::size_t>(picture.columns * picture.rows));
  for (int row = 1; row <= picture.rows; ++row) {
    int covered_until = 1;  // the column after the last wide character
    for (int column = 1; column <= picture.columns; ++column) {
      if (column < covered_until) {
        // The right half of a wide character, in the colours of its left.
        PictureCell right_half = picture.cells.back();
        right_half.text.clear();
        right_half.width = 0;
        picture.cells.push_back(std::move(right_half));
        continue;
      }
      const testing::PtyCell cell = session.CellAt(column, row);
      PictureCell shown;
      shown.foreground =
          ColourOf(cell.foreground, cell.foreground_rgb, AnsiColour(7));
      shown.background =
          ColourOf(cell.background, cell.background_rgb, AnsiColour(0));
      // Swapping resolved colours makes reversed default cells black on light grey.
      if (cell.reverse) std::swap(shown.foreground, shown.background);
      shown.bold = cell.bold;
      shown.width = cell.width > 1 ? cell.width : 1;
      // A two-cell character at column 5 sets this to 7, so column 6 becomes its right half.
      covered_until = column + shown.width;
      shown.text = cell.text.empty() ? " " : cell.text;
      picture.cells.push_back(std::move(shown));
    }
  }
  return picture;
}

}  // namespace morvane::screenshot
