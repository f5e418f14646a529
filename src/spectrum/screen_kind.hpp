#pragma once

#include <cstddef>

#include "spectrum/screen_geometry.hpp"

// What sets one kind of screen apart from another: the height of its
// attribute cells, which are always 8 pixels wide, and where each cell's
// attribute is stored. The display file is the same in every kind.
namespace morvane::spectrum {

enum class AttributeOrder {
  // After the display file, rows of 32 cells top to bottom.
  kRows,
  // As a second display file: a cell's attribute at the offset of the
  // bitmap byte of its top pixel line.
  kDisplayFile,
};

struct ScreenKind {
  int cell_height = kCellSize;  // 8, 4, 2 or 1 pixel lines
  AttributeOrder order = AttributeOrder::kRows;

  constexpr int CellRows() const { return kScreenHeight / cell_height; }
  constexpr std::size_t AttributeBytes() const {
    return static_cast<std::size_t>(kCellColumns) *
           static_cast<std::size_t>(CellRows());
  }
  // The whole file: the display file, then the attributes.
  constexpr std::size_t FileSize() const {
    return kDisplayFileSize + AttributeBytes();
  }
  // Where the attribute of the cell at column, row lies in the attributes.
  constexpr std::size_t AttributeOffset(int column, int row) const {
    if (order == AttributeOrder::kDisplayFile) {
      return ScreenLineOffset(static_cast<std::size_t>(row) *
                              static_cast<std::size_t>(cell_height)) +
             static_cast<std::size_t>(column);
    }
    return static_cast<std::size_t>(row) * kCellColumns +
           static_cast<std::size_t>(column);
  }

  friend constexpr bool operator==(const ScreenKind&,
                                   const ScreenKind&) = default;
};

// The Spectrum's own screen: 8 x 8 cells, 768 attributes.
inline constexpr ScreenKind kCells8x8{8, AttributeOrder::kRows};
// Cells of 8 x 4 and 8 x 2 pixels, their attributes in rows.
inline constexpr ScreenKind kCells8x4{4, AttributeOrder::kRows};
inline constexpr ScreenKind kCells8x2{2, AttributeOrder::kRows};
// Timex hi-colour: 8 x 1 cells, an attribute for each bitmap byte at that
// byte's offset.
inline constexpr ScreenKind kCells8x1{1, AttributeOrder::kDisplayFile};

static_assert(kCells8x8.AttributeBytes() == kAttributeFileSize);
static_assert(kCells8x8.FileSize() == kFullScreenSize);
static_assert(kCells8x1.AttributeBytes() == kDisplayFileSize);

}  // namespace morvane::spectrum
