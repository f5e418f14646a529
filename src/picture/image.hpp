#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::picture {

// One pixel in sRGB, 8 bits a channel. Readers lay transparent pixels over
// black before they hand a picture on.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour in linear-light sRGB, each channel 0 to 1 for colours on screen.
// Sixteen bytes with a spare fourth value (always 0), so that the vector
// loops load a pixel in one move.
struct alignas(16) Linear {
  float r = 0;
  float g = 0;
  float b = 0;
  float unused = 0;
  friend bool operator==(const Linear&, const Linear&) = default;
};

// The largest picture a reader accepts, tested from its header before any
// pixel is allocated: a side of 50,000 pixels or more, or more than 100
// megapixels, is refused as "too large: W x H".
inline constexpr std::int64_t kMaxPictureSide = 49'999;
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);

// Throws std::length_error for a size that PictureSizeAllowed refuses.
void CheckPictureSize(int width, int height);

// An image of any size, rows top to bottom, left to right.
template <typename Pixel>
class Image {
 public:
  Image() = default;
  // Every pixel zero (black). Throws std::length_error for a size that
  // PictureSizeAllowed refuses or a side below 1.
  Image(int width, int height) {
    CheckPictureSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(width) *
                   static_cast<std::size_t>(height));
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  Pixel& at(int x, int y) { return pixels_[Index(x, y)]; }
  const Pixel& at(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<Pixel>& pixels() const { return pixels_; }
  std::vector<Pixel>& pixels() { return pixels_; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// A decoded picture, as the readers give it.
using Picture = Image<Rgb>;
// A picture in linear light: what the conversions work on, so that
// averaging and error diffusion add light as the eye does.
using LinearImage = Image<Linear>;

}  // namespace morvane::picture
