#include "picture/orientation.hpp"

#include <cstring>
#include <utility>

namespace morvane::picture {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// The TIFF structure inside the Exif segment, in its own byte order.
class Tiff {
 public:
  explicit Tiff(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Holds(std::uint64_t at, std::uint64_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  std::uint32_t U16(std::size_t at) const {
    return big_endian_ ? bytes_[at] << 8 | bytes_[at + 1]
                       : bytes_[at] | bytes_[at + 1] << 8;
  }
  std::uint32_t U32(std::size_t at) const {
    return big_endian_ ? U16(at) << 16 | U16(at + 2)
                       : U16(at) | U16(at + 2) << 16;
  }

  // The orientation in the first directory (IFD0), or kUpright.
  Orientation FindOrientation() {
    if (!Holds(0, 8)) return kUpright;
    if (bytes_[0] == 'M' && bytes_[1] == 'M') {
      big_endian_ = true;
    } else if (bytes_[0] != 'I' || bytes_[1] != 'I') {
      return kUpright;
    }
    if (U16(2) != 42) return kUpright;
    const std::uint64_t directory = U32(4);
    if (!Holds(directory, 2)) return kUpright;
    const std::uint32_t entries = U16(directory);
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint64_t entry = directory + 2 + 12 * std::uint64_t{i};
      if (!Holds(entry, 12)) return kUpright;
      if (U16(entry) != kOrientationTag) continue;
      const std::uint32_t type = U16(entry + 2);
      // A value of one SHORT sits in the first two bytes of the field.
      const std::uint32_t value = type == kShort  ? U16(entry + 8)
                                  : type == kLong ? U32(entry + 8)
                                                  : 0;
      if (U32(entry + 4) != 1 || value < 1 || value > 8) return kUpright;
      return static_cast<Orientation>(value);
    }
    return kUpright;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_endian_ = false;
};

}  // namespace

Orientation JpegExifOrientation(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return kUpright;
  std::size_t at = 2;
  // Marker segments up to the first scan: FF, the marker, and (for all but
  // the stand-alone markers) a big-endian length that counts itself.
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return kUpright;
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return kUpright;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
    if (length < 2 || length > jpeg.size() - at - 2) return kUpright;
    const std::span<const std::uint8_t> data = jpeg.subspan(at + 4, length - 2);
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && data.size() >= sizeof kExif &&
        std::memcmp(data.data(), kExif, sizeof kExif) == 0) {
      return Tiff(data.subspan(sizeof kExif)).FindOrientation();
    }
    at += 2 + length;
  }
  return kUpright;
}

Picture Oriented(Picture stored, Orientation orientation) {
  if (orientation < 2 || orientation > 8 || stored.empty()) return stored;
  const std::int64_t w = stored.width();
  const std::int64_t h = stored.height();
  // The stored pixel of upright pixel (x, y) is at sx = x0 + xx x + xy y,
  // sy = y0 + yx x + yy y.
  struct Map {
    std::int64_t x0, xx, xy, y0, yx, yy;
  };
  static constexpr Map kMaps[] = {
      {0, -1, 0, 0, 0, 1},   // 2: sx = w - 1 - x
      {0, -1, 0, 0, 0, -1},  // 3: sx = w - 1 - x, sy = h - 1 - y
      {0, 1, 0, 0, 0, -1},   // 4: sy = h - 1 - y
      {0, 0, 1, 0, 1, 0},    // 5: sx = y, sy = x
      {0, 0, 1, 0, -1, 0},   // 6: sx = y, sy = h - 1 - x
      {0, 0, -1, 0, -1, 0},  // 7: sx = w - 1 - y, sy = h - 1 - x
      {0, 0, -1, 0, 1, 0},   // 8: sx = w - 1 - y, sy = x
  };
  Map map = kMaps[orientation - 2];
  // A negative step starts from the far side.
  if (map.xx < 0 || map.xy < 0) map.x0 = w - 1;
  if (map.yx < 0 || map.yy < 0) map.y0 = h - 1;
  const bool swap = SwapsSides(orientation);
  Picture upright(static_cast<int>(swap ? h : w),
                  static_cast<int>(swap ? w : h));
  const std::vector<Rgb>& from = stored.pixels();
  std::vector<Rgb>& to = upright.pixels();
  const std::int64_t step_x = map.yx * w + map.xx;
  const std::int64_t step_y = map.yy * w + map.xy;
  std::size_t out = 0;
  for (std::int64_t y = 0; y < upright.height(); ++y) {
    std::int64_t in = map.y0 * w + map.x0 + step_y * y;
    for (std::int64_t x = 0; x < upright.width(); ++x, in += step_x) {
      to[out++] = from[static_cast<std::size_t>(in)];
    }
  }
  return upright;
}

}  // namespace morvane::picture
