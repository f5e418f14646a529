#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "spectrum/screen_geometry.hpp"
#include "spectrum/screen_kind.hpp"

namespace morvane::spectrum {

// The screen files a picture is made from: the display file alone, the
// display file with the attributes of one of these kinds, and that behind
// the 128-byte header of a +3 disk file.
inline constexpr std::array<ScreenKind, 1> kScreenFileKinds = {kCells8x8};
inline constexpr std::size_t kPlus3DosHeaderSize = 128;
inline constexpr std::size_t kPlus3DosScreenSize =
    kPlus3DosHeaderSize + kFullScreenSize;

// Whether a file of this length could be a screen file, before reading it.
constexpr bool IsScreenFileLength(std::int64_t length) {
  if (length == static_cast<std::int64_t>(kDisplayFileSize)) return true;
  for (const ScreenKind& kind : kScreenFileKinds) {
    const auto size = static_cast<std::int64_t>(kind.FileSize());
    if (length == size ||
        length == static_cast<std::int64_t>(kPlus3DosHeaderSize) + size) {
      return true;
    }
  }
  return false;
}

// A display file's pixel lines in picture order: line y (0 = top) at byte
// y * 32, the leftmost pixel in each byte's top bit, a set bit ink.
using PixelLines = std::array<std::uint8_t, kDisplayFileSize>;

// The lines of a display file taken out of its interleaved order: the one
// reading of that order, for every picture made of a screen.
PixelLines LinesOfDisplayFile(
    std::span<const std::uint8_t, kDisplayFileSize> display_file);

// The parts of a screen file: its display file (6144 bytes) and its
// attributes (768 bytes, none in a 6144-byte file), laid out as its kind
// says, and whether it came behind a +3 disk header.
struct ScreenFileParts {
  std::span<const std::uint8_t> display;
  std::span<const std::uint8_t> attributes;
  ScreenKind kind = kCells8x8;
  bool plus3_header = false;
};

// The parts of a screen file's bytes, or nothing when they are not one of
// the screen files above (a 7040-byte file must begin with "PLUS3DOS" and
// 0x1A): the one test of what a screen file is.
std::optional<ScreenFileParts> SplitScreenFile(
    std::span<const std::uint8_t> file);

// The sizes of those screen files, as messages name them.
inline constexpr std::string_view kScreenFileSizes = "6144, 6912 or 7040 bytes";

// A screen as the Spectrum shows it: one colour index of SpectrumPalette()
// per pixel, rows top first.
using ScreenPicture = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The picture that a display file shows with the attributes of a screen of
// `kind` (as many as that kind has), or with every attribute 0x38 when
// there are none.
ScreenPicture DecodeScreen(
    std::span<const std::uint8_t, kDisplayFileSize> display,
    std::span<const std::uint8_t> attributes, const ScreenKind& kind);

// The picture a screen file's bytes show, or nothing when they are not one
// of the screen files above. The display file alone is shown as with every
// attribute 0x38, black ink on white paper, so it gives the same picture as the
// 6912-byte file Morvane writes with the plain attributes. FLASH is shown as
// its first phase: ink as ink.
std::optional<ScreenPicture> DecodeScreenFile(
    std::span<const std::uint8_t> file);

}  // namespace morvane::spectrum
