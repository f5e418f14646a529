#pragma once

#include <cstddef>
#include <vector>

#include "spectrum/colour_space.hpp"

namespace morvane::spectrum {

// A picture in linear light, rows top to bottom: what the conversions work
// on, so that averaging and error diffusion add light as the eye does.
class LinearImage {
 public:
  LinearImage() = default;
  LinearImage(int width, int height)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) *
                static_cast<std::size_t>(height)) {}

  int width() const { return width_; }
  int height() const { return height_; }

  Linear& at(int x, int y) { return pixels_[Index(x, y)]; }
  const Linear& at(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<Linear>& pixels() const { return pixels_; }
  std::vector<Linear>& pixels() { return pixels_; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Linear> pixels_;
};

}  // namespace morvane::spectrum
