/*
 * Turns the bytes of a screen file into one colour index per pixel. DecodeScreenFile has
 * SplitScreenFile recognise the file by its exact length and cut it into views, then DecodeScreen
 * puts the pixel lines in picture order and picks ink or paper for each bit. The views point into
 * the caller's buffer, which must outlive them; the picture is a separate array.
 */
#include "spectrum/screen_picture.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "spectrum/attribute.hpp"

namespace morvane::spectrum {
namespace {

constexpr std::string_view kPlus3DosSignature = "PLUS3DOS\x1A";

}  // namespace

PixelLines LinesOfDisplayFile(
    std::span<const std::uint8_t, kDisplayFileSize> display_file) {
  PixelLines lines;
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    // The source lines are interleaved, so the copy goes one line of 32 bytes at a time.
    std::memcpy(lines.data() + y * kLineBytes,
                display_file.data() + ScreenLineOffset(y), kLineBytes);
  }
  return lines;
}

std::optional<ScreenFileParts> SplitScreenFile(
    std::span<const std::uint8_t> file) {
  ScreenFileParts parts;
  // This runs before the length is known to be good; min keeps first() inside a file shorter than
  // a display file.
  parts.display = file.first(std::min(file.size(), kDisplayFileSize));
  if (file.size() == kDisplayFileSize) return parts;
  for (const ScreenKind& kind : kScreenFileKinds) {
    std::span<const std::uint8_t> screen;
    // The length is compared before the signature, so std::equal has enough bytes to read.
    if (file.size() == kind.FileSize()) {
      screen = file;
    } else if (file.size() == kPlus3DosHeaderSize + kind.FileSize() &&
               std::equal(kPlus3DosSignature.begin(), kPlus3DosSignature.end(),
                          file.begin())) {
      screen = file.subspan(kPlus3DosHeaderSize);
      parts.plus3_header = true;
    } else {
      continue;
    }
    parts.display = screen.first(kDisplayFileSize);
    parts.attributes = screen.subspan(kDisplayFileSize);
    parts.kind = kind;
    return parts;
  }
  return std::nullopt;
}

ScreenPicture DecodeScreen(
    std::span<const std::uint8_t, kDisplayFileSize> display,
    std::span<const std::uint8_t> attributes, const ScreenKind& kind) {
  const PixelLines lines = LinesOfDisplayFile(display);
  ScreenPicture picture;
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* line = lines.data() + y * kLineBytes;
    const int row = static_cast<int>(y) / kind.cell_height;
    for (std::size_t column = 0; column < kLineBytes; ++column) {
      const Attribute attribute(attributes.empty()
                                    ? kPlainAttribute
                                    : attributes[kind.AttributeOffset(
                                          static_cast<int>(column), row)]);
      const std::uint8_t ink = attribute.InkColour();
      const std::uint8_t paper = attribute.PaperColour();
      const std::uint8_t bits = line[column];
      for (std::size_t bit = 0; bit < 8; ++bit) {
        // Column 2, bit 3 is pixel 19 of its line and tests bits >> 4.
        picture[y * kScreenWidth + column * 8 + bit] =
            (bits >> (7 - bit)) & 1 ? ink : paper;
      }
    }
  }
  return picture;
}

std::optional<ScreenPicture> DecodeScreenFile(
    std::span<const std::uint8_t> file) {
  const std::optional<ScreenFileParts> parts = SplitScreenFile(file);
  if (!parts) return std::nullopt;
  // The fixed-size first() needs 6144 bytes, which SplitScreenFile ensures for any parts it
  // returns.
  return DecodeScreen(parts->display.first<kDisplayFileSize>(),
                      parts->attributes, parts->kind);
}

}  // namespace morvane::spectrum
