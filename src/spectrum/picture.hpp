#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::spectrum {

// One pixel in sRGB, 8 bits a channel. Readers lay transparent pixels over
// black before they hand a picture on.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The largest picture a reader accepts, tested from its header before any
// pixel is allocated: a side of 50,000 pixels or more, or more than 100
// megapixels, is refused as "too large: W x H".
inline constexpr std::int64_t kMaxPictureSide = 49'999;
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);

// A decoded picture of any size, rows top to bottom, left to right.
class Picture {
 public:
  Picture() = default;
  // Every pixel black. Throws std::length_error for a size that
  // PictureSizeAllowed refuses or a side below 1.
  Picture(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  Rgb& at(int x, int y) { return pixels_[Index(x, y)]; }
  const Rgb& at(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<Rgb>& pixels() const { return pixels_; }
  std::vector<Rgb>& pixels() { return pixels_; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

}  // namespace morvane::spectrum
