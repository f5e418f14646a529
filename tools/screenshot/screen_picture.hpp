#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane::screenshot {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  auto operator<=>(const Rgb&) const = default;
};

// One terminal cell as it looks: its character (UTF-8, with any combining
// marks; empty for the right half of a wide character), its width in cells,
// and its colours with reverse video already applied.
struct PictureCell {
  std::string text;
  int width = 1;
  Rgb foreground;
  Rgb background;
  bool bold = false;
};

// What a terminal screen shows, row by row.
struct ScreenPicture {
  int columns = 0;
  int rows = 0;
  std::vector<PictureCell> cells;  // rows * columns, row after row

  const PictureCell& At(int column, int row) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
};

// The colour of ANSI colour number 0-15 as the PC text screen shows it, so
// that a picture looks like the program's own screen whatever palette the
// terminal that took it had.
Rgb AnsiColour(int index);

}  // namespace morvane::screenshot
