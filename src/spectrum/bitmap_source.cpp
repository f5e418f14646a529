/*
 * Brings a source into the one layout the conversion reads. PrepareSource judges the length first,
 * then copies bytes without a "BM" signature as they stand. For the others ReadBitmapLayout checks
 * the headers and reports where the pixels lie, which way the rows run and which index is darker,
 * or the first fault it meets. The image is written only once the source is accepted, so a refusal
 * leaves it untouched.
 */
#include "spectrum/bitmap_source.hpp"

#include <algorithm>
#include <optional>

namespace morvane::spectrum {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kColourEntrySize = 4;

// Little-endian fields, read only when they lie wholly inside the bytes.
std::optional<std::uint32_t> ReadU32(std::span<const std::uint8_t> bytes,
                                     std::size_t offset) {
  // The offset is compared first so that the subtraction cannot wrap below zero; offset + 4 could
  // overflow instead.
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::optional<std::uint16_t> ReadU16(std::span<const std::uint8_t> bytes,
                                     std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::optional<std::int32_t> ReadI32(std::span<const std::uint8_t> bytes,
                                    std::size_t offset) {
  const std::optional<std::uint32_t> value = ReadU32(bytes, offset);
  if (!value) return std::nullopt;
  // Keeps the bit pattern, so a stored 0xFFFFFF40 reads as -192, the height of a top-down bitmap.
  return static_cast<std::int32_t>(*value);
}

// Headers of these sizes begin with the same 40 bytes of fields, which is why ReadBitmapLayout can
// use fixed offsets for all of them. The 12-byte header keeps its width and height in 16 bits and
// would be misread.
bool IsKnownInfoHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A colour-table entry is stored blue, green, red, reserved.
std::uint32_t Luminance(std::span<const std::uint8_t> entry) {
  // The weights add up to 1000, so white gives 255000 and the sum fits easily in 32 bits.
  return 299u * entry[2] + 587u * entry[1] + 114u * entry[0];
}

struct BitmapLayout {
  std::size_t pixel_offset = 0;
  std::uint32_t info_size = 0;
  bool top_down = false;
  bool dark_is_index_one = false;
  // Set when the header is refused; the rest is then meaningless.
  HeaderFault fault = HeaderFault::kNone;
  std::int64_t fault_value = 0;
};

BitmapLayout Refused(HeaderFault fault, std::int64_t value = 0) {
  BitmapLayout layout;
  layout.fault = fault;
  layout.fault_value = value;
  return layout;
}

// The order of the checks decides which fault is reported when a header has several. Field offsets
// count from the start of the file.
BitmapLayout ReadBitmapLayout(std::span<const std::uint8_t> bytes) {
  const auto pixel_offset = ReadU32(bytes, 10);
  const auto info_size = ReadU32(bytes, kFileHeaderSize);
  if (!pixel_offset || !info_size) return Refused(HeaderFault::kHeadersPastEnd);
  if (!IsKnownInfoHeaderSize(*info_size)) {
    return Refused(HeaderFault::kInfoHeaderSize, *info_size);
  }
  // At most 14 + 124, as the size has just been checked; a wild value from the file never reaches
  // this sum.
  const std::size_t headers_end = kFileHeaderSize + *info_size;
  if (headers_end > bytes.size()) return Refused(HeaderFault::kHeadersPastEnd);

  const auto width = ReadI32(bytes, 18);
  const auto height = ReadI32(bytes, 22);
  const auto bits_per_pixel = ReadU16(bytes, 28);
  const auto compression = ReadU32(bytes, 30);
  if (!width || !height || !bits_per_pixel || !compression) {
    return Refused(HeaderFault::kHeadersPastEnd);
  }
  if (*width != kScreenWidth) return Refused(HeaderFault::kWidth, *width);
  if (*height != kScreenHeight && *height != -kScreenHeight) {
    return Refused(HeaderFault::kHeight, *height);
  }
  if (*bits_per_pixel != 1) {
    return Refused(HeaderFault::kBitsPerPixel, *bits_per_pixel);
  }
  if (*compression != 0)
    return Refused(HeaderFault::kCompression, *compression);
  // The pixel data may not overlap the headers and must be wholly inside.
  if (*pixel_offset < headers_end || *pixel_offset > bytes.size() ||
      bytes.size() - *pixel_offset < kDisplayFileSize) {
    return Refused(HeaderFault::kPixelData, *pixel_offset);
  }

  BitmapLayout layout;
  layout.pixel_offset = *pixel_offset;
  layout.info_size = *info_size;
  layout.top_down = *height < 0;
  // Without a whole two-entry table before the pixels, index 0 stays ink.
  if (*pixel_offset - headers_end >= 2 * kColourEntrySize) {
    const auto entry0 = bytes.subspan(headers_end, kColourEntrySize);
    const auto entry1 =
        bytes.subspan(headers_end + kColourEntrySize, kColourEntrySize);
    // With white as entry 0 and black as entry 1 this compares 0 with 255000 and is true.
    layout.dark_is_index_one = Luminance(entry1) < Luminance(entry0);
  }
  return layout;
}

}  // namespace

SourceCheck PrepareSource(std::uint64_t length,
                          std::span<const std::uint8_t> first_bytes,
                          SourceImage& image) {
  SourceCheck check;
  check.record_count = SourceRecordCount(length);
  // The kind is still kWrongLength here; the count is 0 for a short source and 2 or more for a
  // long one.
  if (check.record_count != 1) return check;

  const std::span<const std::uint8_t> bytes =
      first_bytes.first(std::min(first_bytes.size(), kLongestAcceptedSource));
  if (bytes.size() < kSourceImageSize) {
    // Fewer bytes than the length promised (the file shrank): judge the
    // bytes that are there.
    check.record_count = SourceRecordCount(bytes.size());
    return check;
  }

  const bool has_signature = bytes[0] == 'B' && bytes[1] == 'M';
  if (!has_signature) {
    std::copy_n(bytes.begin(), kSourceImageSize, image.begin());
    check.kind = SourceKind::kRaw;
    return check;
  }

  const BitmapLayout layout = ReadBitmapLayout(bytes);
  if (layout.fault != HeaderFault::kNone) {
    check.kind = SourceKind::kNotABitmap;
    check.fault = layout.fault;
    check.fault_value = layout.fault_value;
    return check;
  }

  // These bytes go over unchanged, so they still describe the source: a height of -192 stays
  // negative although the rows below are put bottom-up.
  std::copy_n(bytes.begin(), kPixelDataOffset, image.begin());
  // Exclusive-or with 0xFF turns over all eight pixels of a byte; with 0x00 it changes none, so
  // one loop serves both cases.
  const std::uint8_t flip = layout.dark_is_index_one ? 0xFF : 0x00;
  // For a top-down file, image row 0 comes from file row 191 and image row 191 from file row 0.
  for (std::size_t row = 0; row < kScreenHeight; ++row) {
    // ConvertScreen takes the first stored row as the bottom line.
    const std::size_t file_row =
        layout.top_down ? kScreenHeight - 1 - row : row;
    // Every row read lies inside the bytes, because ReadBitmapLayout made sure that a whole
    // kDisplayFileSize follows the pixel offset.
    const std::uint8_t* from =
        bytes.data() + layout.pixel_offset + file_row * kLineBytes;
    std::uint8_t* to = image.data() + kPixelDataOffset + row * kLineBytes;
    for (std::size_t c = 0; c < kLineBytes; ++c) {
      to[c] = static_cast<std::uint8_t>(from[c] ^ flip);
    }
  }
  check.kind = SourceKind::kBitmap;
  check.info_header_size = layout.info_size;
  check.top_down = layout.top_down;
  check.dark_is_index_one = layout.dark_is_index_one;
  return check;
}

}  // namespace morvane::spectrum
