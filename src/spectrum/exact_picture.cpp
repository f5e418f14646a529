/*
 * Converts a picture without approximation, or tells why that can't be done. Each pixel is matched
 * to a palette index by PaletteIndexOf, ReadCell gathers the indices of one cell, and Reasons
 * turns that reading into complaints. ExactScreen and ExactFaults both rest on that chain: the
 * first gives up at the first cell with a complaint, the second collects the complaints of all
 * cells. Both check the picture's size before they read a pixel.
 */
#include "spectrum/exact_picture.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "spectrum/palette_colours.hpp"
#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {
namespace {

// The channel levels a Spectrum colour is made of, with the slack that
// palettes and paint programs leave: 0, a normal level (0xB0 to 0xE8 and a
// little either side), and 0xFF.
constexpr int kZeroTop = 0x20;
constexpr int kNormalBottom = 0xA8;
constexpr int kNormalTop = 0xEF;
// Follows directly on kNormalTop, so normal and bright meet without a gap, while values from 0x21
// to 0xA7 belong to no level.
constexpr int kBrightBottom = 0xF0;
// The channels of one normal colour may differ by this much and still be at
// one level.
constexpr int kNormalSpread = 0x10;

enum class Level { kZero, kNormal, kBright, kNone };

Level LevelOf(int value) {
  if (value <= kZeroTop) return Level::kZero;
  if (value >= kNormalBottom && value <= kNormalTop) return Level::kNormal;
  if (value >= kBrightBottom) return Level::kBright;
  return Level::kNone;
}

// The palette index a pixel shows, black always 0, or -1 for a pixel that
// is no Spectrum colour.
int PaletteIndexOf(Rgb pixel) {
  // The order sets the bit each channel gets: blue 1, red 2, green 4. So #00D7D7 has bits 0 and 2
  // set and gives 5.
  const std::array<int, 3> values = {pixel.b, pixel.r, pixel.g};  // bits 0-2
  Level level = Level::kZero;
  int number = 0;
  int lowest = 0xFF;
  int highest = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int value = values[static_cast<std::size_t>(bit)];
    const Level channel = LevelOf(value);
    if (channel == Level::kNone) return -1;
    // A zero channel fits either level, so it neither sets the level nor enters the spread.
    if (channel == Level::kZero) continue;
    if (level != Level::kZero && channel != level) return -1;
    level = channel;
    number |= 1 << bit;
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  // Only normal colours need this test, as bright channels lie within 0xF0 to 0xFF anyway. #D7C500
  // is refused: 0xD7 less 0xC5 is 0x12, over the 0x10 allowed.
  if (level == Level::kNormal && highest - lowest > kNormalSpread) return -1;
  return level == Level::kBright ? number | kBrightIndex : number;
}

// What one pass over a cell finds. The first_bad fields mean something only when bad_pixels is
// above zero.
struct CellReading {
  int bad_pixels = 0;
  int first_bad_x = 0;
  int first_bad_y = 0;
  Rgb first_bad;
  // The colours the cell shows, black as index 0.
  int colour_count = 0;
  // Only the first colour_count entries are filled, each index once, in the order met. As no index
  // repeats, the array can't overflow.
  std::array<int, kPaletteSize> colours{};
  bool has_normal = false;
  bool has_bright = false;
};

// Reads the cell line by line from the top left. The picture must cover the whole cell, which the
// callers ensure through HasScreenSize.
CellReading ReadCell(const Picture& picture, int column, int row, int height) {
  CellReading cell;
  std::array<bool, kPaletteSize> seen{};
  for (int y = row * height; y < (row + 1) * height; ++y) {
    for (int x = column * kCellSize; x < (column + 1) * kCellSize; ++x) {
      const int index = PaletteIndexOf(picture.at(x, y));
      if (index < 0) {
        if (cell.bad_pixels++ == 0) {
          cell.first_bad_x = x;
          cell.first_bad_y = y;
          cell.first_bad = picture.at(x, y);
        }
        // A bad pixel adds no colour, so it is reported once and doesn't also raise the colour
        // count.
        continue;
      }
      if (seen[static_cast<std::size_t>(index)]) continue;
      seen[static_cast<std::size_t>(index)] = true;
      cell.colours[static_cast<std::size_t>(cell.colour_count++)] = index;
      if (index > kBrightIndex) cell.has_bright = true;
      // Black sets neither flag, so it can share a cell with normal or with bright colours.
      if (index > 0 && index < kBrightIndex) cell.has_normal = true;
    }
  }
  return cell;
}

void Append(std::string& reasons, const std::string& reason) {
  if (!reasons.empty()) reasons += "; ";
  reasons += reason;
}

// Why the cell breaks the rules, or nothing when it obeys them.
std::string Reasons(const CellReading& cell, BrightMode bright) {
  std::string reasons;
  char text[96];
  if (cell.bad_pixels == 1) {
    std::snprintf(text, sizeof text,
                  "pixel %d,%d is #%02X%02X%02X, not a Spectrum colour",
                  cell.first_bad_x, cell.first_bad_y, cell.first_bad.r,
                  cell.first_bad.g, cell.first_bad.b);
    Append(reasons, text);
  } else if (cell.bad_pixels > 1) {
    std::snprintf(text, sizeof text,
                  "%d pixels are not Spectrum colours, the first %d,%d "
                  "(#%02X%02X%02X)",
                  cell.bad_pixels, cell.first_bad_x, cell.first_bad_y,
                  cell.first_bad.r, cell.first_bad.g, cell.first_bad.b);
    Append(reasons, text);
  }
  // A colour and its BRIGHT twin have different indices and count as two, so black with both reds
  // makes three colours and also draws the complaint about mixing below.
  if (cell.colour_count > 2) {
    Append(reasons, std::to_string(cell.colour_count) + " colours");
  }
  // A cell that mixes both gets this one complaint in every mode; the mode is looked at only for
  // cells of a single brightness.
  if (cell.has_normal && cell.has_bright) {
    Append(reasons, "normal and BRIGHT colours");
  } else if (cell.has_bright && bright == BrightMode::kOff) {
    Append(reasons, "BRIGHT colours, but BRIGHT is off");
  } else if (cell.has_normal && bright == BrightMode::kOn) {
    Append(reasons, "colours without BRIGHT, but BRIGHT is on");
  }
  return reasons;
}

// Both ends of the ranges are inclusive: column 1, row 2 at height 8 gives "cell 1,2 (x 8-15, y
// 16-23): ".
std::string CellFault(int column, int row, int height,
                      const std::string& reasons) {
  char place[64];
  std::snprintf(place, sizeof place, "cell %d,%d (x %d-%d, y %d-%d): ", column,
                row, column * kCellSize, column * kCellSize + kCellSize - 1,
                row * height, row * height + height - 1);
  return place + reasons;
}

}  // namespace

bool HasScreenSize(const Picture& picture) {
  return picture.width() == kScreenWidth && picture.height() == kScreenHeight;
}

std::optional<AttributedScreen> ExactScreen(const Picture& picture,
                                            BrightMode bright,
                                            const ScreenKind& kind) {
  if (!HasScreenSize(picture)) return std::nullopt;
  const int height = kind.cell_height;
  AttributedScreen screen(kind);
  for (int row = 0; row < kind.CellRows(); ++row) {
    for (int column = 0; column < kCellColumns; ++column) {
      const CellReading cell = ReadCell(picture, column, row, height);
      // Past this point the cell has no bad pixel and one or two colours of one brightness, which
      // the lines below rely on.
      if (!Reasons(cell, bright).empty()) return std::nullopt;
      // Black is index 0 whatever the brightness, so a cell's colour
      // numbers are its indices without the BRIGHT bit.
      const int first = cell.colours[0] & 7;
      // Two colours still differ once the BRIGHT bit is gone, since a cell with normal and BRIGHT
      // colours was turned away above. Equal numbers therefore mean a cell of one colour.
      const int second = cell.colour_count > 1 ? cell.colours[1] & 7 : first;
      // A cell all in black shows no brightness of its own, so it is BRIGHT only when the mode is
      // kOn.
      const Attribute attribute = CanonicalAttribute(
          first, second, cell.has_bright || bright == BrightMode::kOn);
      screen.AttributeAt(column, row) = attribute.byte();
      for (int y = row * height; y < (row + 1) * height; ++y) {
        for (int x = column * kCellSize; x < (column + 1) * kCellSize; ++x) {
          // The index can't be -1 here; if it were, the mask would turn it into 7, white.
          const int number = PaletteIndexOf(picture.at(x, y)) & 7;
          // A cell of one colour gets no ink pixels, whatever ink its attribute holds.
          screen.SetInk(x, y, first != second && number == attribute.ink());
        }
      }
    }
  }
  return screen;
}

// An empty list means that no cell is at fault or that the size is wrong; HasScreenSize tells the
// two apart. For a picture of the right size it is empty exactly when ExactScreen, given the same
// arguments, returns a screen.
std::vector<std::string> ExactFaults(const Picture& picture, BrightMode bright,
                                     const ScreenKind& kind) {
  std::vector<std::string> faults;
  if (!HasScreenSize(picture)) return faults;
  const int height = kind.cell_height;
  for (int row = 0; row < kind.CellRows(); ++row) {
    for (int column = 0; column < kCellColumns; ++column) {
      const std::string reasons =
          Reasons(ReadCell(picture, column, row, height), bright);
      if (!reasons.empty()) {
        faults.push_back(CellFault(column, row, height, reasons));
      }
    }
  }
  return faults;
}

}  // namespace morvane::spectrum
