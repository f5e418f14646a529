#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "spectrum/screen_conversion.hpp"

namespace morvane::spectrum {

// A source is accepted for conversion when it holds exactly one whole
// 6206-byte record, that is 6206 to 12411 bytes. The rest of a longer source
// is never needed.
inline constexpr std::size_t kLongestAcceptedSource = 2 * kSourceImageSize - 1;

// The number of whole 6206-byte records in a source of `length` bytes: what
// a rejected file reports.
constexpr std::int64_t SourceRecordCount(std::uint64_t length) {
  return static_cast<std::int64_t>(length / kSourceImageSize);
}

enum class SourceKind {
  kWrongLength,  // not 6206 to 12411 bytes
  kNotABitmap,   // begins with "BM" but is no 256x192 1-bit bitmap
  kRaw,          // no "BM": the pixel rows are taken at offset 62 as stored
  kBitmap,       // a 256x192 1-bit bitmap, read by its own header
};

// For a source that begins with "BM" and is rejected: the first header field
// that stops it, and that field's value, so that the user can be told why.
enum class HeaderFault {
  kNone,
  kInfoHeaderSize,  // not 40, 52, 56, 108 or 124 (value: the size)
  kHeadersPastEnd,  // the headers run past the bytes there are
  kWidth,           // not 256 (value: the width)
  kHeight,          // not 192 or -192 (value: the height)
  kBitsPerPixel,    // not 1 (value: the bits)
  kCompression,     // not 0 (value: the method)
  kPixelData,       // the pixel data overlaps the headers or runs past the end
};

struct SourceCheck {
  SourceKind kind = SourceKind::kWrongLength;
  // For kNotABitmap.
  HeaderFault fault = HeaderFault::kNone;
  std::int64_t fault_value = 0;
  // For a bitmap: the size of its information header.
  std::uint32_t info_header_size = 0;
  std::int64_t record_count = 0;
  // For a bitmap: its colour table says index 1 is the darker colour, so its
  // pixel bits were inverted to make the dark pixels ink.
  bool dark_is_index_one = false;
  // For a bitmap: its rows were stored top line first.
  bool top_down = false;

  bool Accepted() const {
    return kind == SourceKind::kRaw || kind == SourceKind::kBitmap;
  }
};

// Decides what a source is and, when it is accepted, fills `image` in the
// order ConvertScreen expects: pixel rows bottom-up from offset 62, with
// index 0 the colour that becomes ink.
//
// `length` is the source's whole length in bytes; `first_bytes` must hold its
// first min(length, kLongestAcceptedSource) bytes when the length is
// accepted and may be empty otherwise. Offsets in a header are checked
// against the bytes actually given, so garbage can never make it read
// outside them.
//
// A source beginning with "BM" is converted only when it has a 40-, 52-,
// 56-, 108- or 124-byte information header, width 256, height 192
// (bottom-up) or -192 (top-down), 1 bit per pixel, no compression, and
// pixel data that lies after the headers and inside the file. The planes
// field is not checked: it cannot change how the pixels are read. When the
// two-entry colour table lies between the information header and the pixel
// data and its entry 1 is strictly darker (luminance 299 R + 587 G + 114 B)
// than entry 0, the pixel bytes are inverted; otherwise index 0 stays ink.
SourceCheck PrepareSource(std::uint64_t length,
                          std::span<const std::uint8_t> first_bytes,
                          SourceImage& image);

// The same for a source given whole.
inline SourceCheck PrepareSource(std::span<const std::uint8_t> whole,
                                 SourceImage& image) {
  return PrepareSource(whole.size(), whole, image);
}

}  // namespace morvane::spectrum
