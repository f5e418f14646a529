#include "picture/bmp_picture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>

#include "picture/plain_math.hpp"

namespace morvane::picture {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// The compression field's values.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;

const char kTruncated[] = "truncated BMP";

// Little-endian reads that never pass the end: a field that is not there
// reads as nothing.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool Holds(std::uint64_t at, std::uint64_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) |
           static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// One channel of a bit-field pixel, scaled to 0..255.
class Channel {
 public:
  Channel() = default;
  explicit Channel(std::uint32_t mask)
      : mask_(mask),
        shift_(mask == 0 ? 0 : std::countr_zero(mask)),
        top_(mask >> shift_) {}

  bool present() const { return mask_ != 0; }
  std::uint8_t Of(std::uint32_t pixel) const {
    if (top_ == 0) return 0;
    const std::uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<std::uint8_t>((value * 255 + top_ / 2) / top_);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint32_t top_ = 0;
};

struct Header {
  std::uint32_t info_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative for top-down rows
  unsigned bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint64_t pixel_offset = 0;
  std::uint64_t palette_at = 0;  // where the colour table starts
  unsigned palette_entry = 4;    // bytes per colour table entry
  std::array<Channel, 3> colour;
  Channel alpha;
};

std::string Unsupported(const std::string& what) {
  return what + " BMP pictures are not supported";
}

// The header's fields, or why the file cannot be read.
std::optional<std::string> ReadHeader(const Bytes& file, Header& header) {
  if (!file.Holds(0, 2) || file.U8(0) != 'B' || file.U8(1) != 'M') {
    return "not a BMP picture";
  }
  if (!file.Holds(0, kFileHeaderSize + 4)) return kTruncated;
  header.pixel_offset = file.U32(10);
  header.info_size = file.U32(kFileHeaderSize);
  const std::uint32_t info = header.info_size;
  if (info != kCoreHeaderSize && info != 40 && info != 52 && info != 56 &&
      info != 64 && info != 108 && info != 124) {
    return "unsupported BMP header of " + std::to_string(info) + " bytes";
  }
  if (!file.Holds(kFileHeaderSize, info)) return kTruncated;
  header.palette_at = kFileHeaderSize + info;
  if (info == kCoreHeaderSize) {
    header.width = file.U16(18);
    header.height = file.U16(20);
    header.bits = file.U16(24);
    header.palette_entry = 3;
  } else {
    header.width = static_cast<std::int32_t>(file.U32(18));
    header.height = static_cast<std::int32_t>(file.U32(22));
    header.bits = file.U16(28);
    header.compression = file.U32(30);
    header.colours_used = file.U32(46);
  }

  switch (header.compression) {
    case kRgb:
      if (header.bits != 1 && header.bits != 2 && header.bits != 4 &&
          header.bits != 8 && header.bits != 16 && header.bits != 24 &&
          header.bits != 32) {
        return Unsupported(std::to_string(header.bits) + "-bit");
      }
      if (header.bits == 16) {
        header.colour = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
      } else if (header.bits == 32) {
        header.colour = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF)};
      }
      break;
    case kRle8:
    case kRle4:
      if (header.bits != (header.compression == kRle8 ? 8u : 4u)) {
        return "damaged BMP: RLE with " + std::to_string(header.bits) +
               " bits a pixel";
      }
      break;
    case kBitFields:
    case kAlphaBitFields: {
      // OS/2's 64-byte header gives 3 another meaning (Huffman coding).
      if (info == 64 || info == kCoreHeaderSize) {
        return Unsupported("Huffman-coded");
      }
      if (header.bits != 16 && header.bits != 32) {
        return Unsupported(std::to_string(header.bits) + "-bit bit-field");
      }
      // The masks follow the 40-byte header, or are its continuation in the
      // longer ones.
      const std::uint64_t masks_at = kFileHeaderSize + kInfoHeaderSize;
      const bool with_alpha = header.compression == kAlphaBitFields ||
                              (info >= 56 && header.compression == kBitFields);
      const std::uint64_t masks_end = masks_at + (with_alpha ? 16 : 12);
      if (!file.Holds(0, masks_end)) return kTruncated;
      for (std::size_t c = 0; c < 3; ++c) {
        header.colour[c] = Channel(file.U32(masks_at + 4 * c));
      }
      if (with_alpha) header.alpha = Channel(file.U32(masks_at + 12));
      header.palette_at = std::max(header.palette_at, masks_end);
      break;
    }
    case kJpeg:
      return "BMP pictures holding a JPEG are not supported";
    case kPng:
      return "BMP pictures holding a PNG are not supported";
    default:
      return "unsupported BMP compression " +
             std::to_string(header.compression);
  }

  if (header.width < 1 || header.height == 0) {
    return "damaged BMP: size " + std::to_string(header.width) + " x " +
           std::to_string(header.height);
  }
  return std::nullopt;
}

// The colour table: as many entries as the header asks for (all 2^bits when
// it says 0), cut to those the file holds before the pixels. A 1-bit
// picture without room for its two colours before the pixels is black and
// white, index 0 black: as the default conversion takes it (index 0 ink).
std::vector<Rgb> ReadPalette(const Bytes& file, const Header& header) {
  if (header.bits > 8) return {};
  if (header.bits == 1 &&
      header.pixel_offset - header.palette_at < 2 * header.palette_entry) {
    return {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  }
  const std::uint64_t most = std::uint64_t{1} << header.bits;
  std::uint64_t count =
      header.colours_used == 0
          ? most
          : std::min<std::uint64_t>(header.colours_used, most);
  const std::uint64_t end =
      std::min<std::uint64_t>(file.size(), header.pixel_offset);
  if (end < header.palette_at) return {};
  count = std::min(count, (end - header.palette_at) / header.palette_entry);
  std::vector<Rgb> palette(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = header.palette_at + i * header.palette_entry;
    palette[i] = Rgb{file.U8(at + 2), file.U8(at + 1), file.U8(at)};
  }
  return palette;
}

// An sRGB level with the given coverage laid over black, in linear light.
std::uint8_t OverBlack(std::uint8_t level, std::uint8_t alpha) {
  if (alpha == 255 || level == 0) return level;
  if (alpha == 0) return 0;
  const double s = level / 255.0;
  const double linear =
      (s <= 0.04045 ? s / 12.92 : Pow((s + 0.055) / 1.055, 2.4)) *
      (alpha / 255.0);
  const double back = linear <= 0.0031308
                          ? linear * 12.92
                          : 1.055 * Pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(LRound(back * 255));
}

std::int64_t Rows(const Header& header) {
  return header.height < 0 ? -header.height : header.height;
}

class RowMap {
 public:
  explicit RowMap(const Header& header)
      : rows_(static_cast<int>(Rows(header))), top_down_(header.height < 0) {}
  int rows() const { return rows_; }
  // The picture row of the n-th row stored.
  int operator()(int stored) const {
    return top_down_ ? stored : rows_ - 1 - stored;
  }

 private:
  int rows_;
  bool top_down_;
};

// The bytes of one stored row, padded to a multiple of four.
std::uint64_t Stride(const Header& header) {
  return (static_cast<std::uint64_t>(header.width) * header.bits + 31) / 32 * 4;
}

// Whether the file holds every row the header promises (the last row's
// padding may be missing).
bool HoldsRows(const Bytes& file, const Header& header) {
  const std::uint64_t used =
      (static_cast<std::uint64_t>(header.width) * header.bits + 7) / 8;
  return file.Holds(
      header.pixel_offset,
      Stride(header) * static_cast<std::uint64_t>(Rows(header) - 1) + used);
}

void ReadUncompressed(const Bytes& file, const Header& header,
                      const std::vector<Rgb>& palette, Picture& picture) {
  const int width = picture.width();
  const RowMap row_of(header);
  const std::uint64_t stride = Stride(header);
  const auto row_start = [&](int stored) {
    return static_cast<std::size_t>(
        header.pixel_offset + stride * static_cast<std::uint64_t>(stored));
  };
  const auto pixel_word = [&](std::size_t at) {
    return header.bits == 16 ? std::uint32_t{file.U16(at)} : file.U32(at);
  };

  if (header.bits <= 8) {
    const unsigned per_byte = 8 / header.bits;
    const unsigned mask = (1u << header.bits) - 1;
    for (int stored = 0; stored < row_of.rows(); ++stored) {
      const std::size_t start = row_start(stored);
      Rgb* out = &picture.at(0, row_of(stored));
      for (int x = 0; x < width; ++x) {
        const std::uint8_t byte = file.U8(start + x / per_byte);
        const unsigned shift = 8 - header.bits * (x % per_byte + 1);
        const unsigned index = byte >> shift & mask;
        out[x] = index < palette.size() ? palette[index] : Rgb{};
      }
    }
    return;
  }
  if (header.bits == 24) {
    for (int stored = 0; stored < row_of.rows(); ++stored) {
      const std::size_t start = row_start(stored);
      Rgb* out = &picture.at(0, row_of(stored));
      for (int x = 0; x < width; ++x) {
        const std::size_t at = start + static_cast<std::size_t>(x) * 3;
        out[x] = Rgb{file.U8(at + 2), file.U8(at + 1), file.U8(at)};
      }
    }
    return;
  }

  const std::size_t pixel_bytes = header.bits / 8;
  // Many writers leave the alpha of every pixel at 0 for an opaque picture;
  // such an alpha channel is taken to say nothing.
  bool use_alpha = false;
  if (header.alpha.present()) {
    for (int stored = 0; stored < row_of.rows() && !use_alpha; ++stored) {
      const std::size_t start = row_start(stored);
      for (int x = 0; x < width; ++x) {
        if (header.alpha.Of(pixel_word(start + x * pixel_bytes)) != 0) {
          use_alpha = true;
          break;
        }
      }
    }
  }
  for (int stored = 0; stored < row_of.rows(); ++stored) {
    const std::size_t start = row_start(stored);
    Rgb* out = &picture.at(0, row_of(stored));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = pixel_word(start + x * pixel_bytes);
      Rgb rgb{header.colour[0].Of(word), header.colour[1].Of(word),
              header.colour[2].Of(word)};
      if (use_alpha) {
        const std::uint8_t alpha = header.alpha.Of(word);
        rgb = Rgb{OverBlack(rgb.r, alpha), OverBlack(rgb.g, alpha),
                  OverBlack(rgb.b, alpha)};
      }
      out[x] = rgb;
    }
  }
}

// RLE8 and RLE4: runs of one index (or, in RLE4, of two alternating), and
// escapes for the end of a line, the end of the picture, a jump and literal
// indices. Pixels jumped over stay black; pixels past the width are
// dropped.
std::optional<std::string> ReadRunLength(const Bytes& file,
                                         const Header& header,
                                         const std::vector<Rgb>& palette,
                                         Picture& picture) {
  const bool four = header.compression == kRle4;
  const RowMap row_of(header);
  const std::int64_t width = picture.width();
  if (header.pixel_offset > file.size()) return kTruncated;
  std::size_t at = static_cast<std::size_t>(header.pixel_offset);
  std::int64_t x = 0;
  std::int64_t y = 0;
  const auto put = [&](unsigned index) {
    if (x < width) {
      picture.at(static_cast<int>(x), row_of(static_cast<int>(y))) =
          index < palette.size() ? palette[index] : Rgb{};
    }
    ++x;
  };
  while (y < row_of.rows()) {
    if (!file.Holds(at, 2)) return kTruncated;
    const unsigned count = file.U8(at);
    const unsigned value = file.U8(at + 1);
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count && x < width; ++i) {
        put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of picture
        return std::nullopt;
      case 2:  // jump right and up
        if (!file.Holds(at, 2)) return kTruncated;
        x += file.U8(at);
        y += file.U8(at + 1);
        at += 2;
        break;
      default: {  // literal indices, padded to a whole number of words
        const std::size_t bytes = four ? (value + 1) / 2 : value;
        if (!file.Holds(at, bytes)) return kTruncated;
        for (unsigned i = 0; i < value && x < width; ++i) {
          const std::uint8_t byte = file.U8(at + (four ? i / 2 : i));
          put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
        }
        at += bytes + bytes % 2;
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

PictureRead ReadBmpPicture(std::span<const std::uint8_t> bytes) {
  const Bytes file(bytes);
  Header header;
  if (std::optional<std::string> problem = ReadHeader(file, header)) {
    return Refused(std::move(*problem));
  }
  if (!PictureSizeAllowed(header.width, Rows(header))) {
    return TooLarge(header.width, Rows(header));
  }
  // Pixels that start inside the headers would be read from them; the
  // default conversion refuses such a bitmap too.
  if (header.pixel_offset < header.palette_at) {
    return Refused("damaged BMP: its pixels start at byte " +
                   std::to_string(header.pixel_offset) +
                   ", inside its headers");
  }
  const std::vector<Rgb> palette = ReadPalette(file, header);
  if (header.bits <= 8 && palette.empty()) {
    return Refused("damaged BMP: no colour table");
  }
  const bool run_length =
      header.compression == kRle8 || header.compression == kRle4;
  if (!run_length && !HoldsRows(file, header)) return Refused(kTruncated);

  PictureRead result;
  result.picture =
      Picture(static_cast<int>(header.width), static_cast<int>(Rows(header)));
  if (run_length) {
    if (std::optional<std::string> problem =
            ReadRunLength(file, header, palette, result.picture)) {
      return Refused(std::move(*problem));
    }
  } else {
    ReadUncompressed(file, header, palette, result.picture);
  }
  return result;
}

}  // namespace morvane::picture
