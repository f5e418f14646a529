#pragma once

#include "picture/image.hpp"

namespace morvane::picture {

// How a picture of another shape is fitted into the size it is resized to
// (the words of --fit).
enum class FitMode {
  kPad,      // the whole picture, as large as fits, centred on black
  kCrop,     // the whole size filled, the picture's centre kept
  kStretch,  // the whole picture on the whole size, aspect ignored
};

// Where the picture lands in the resized image and which part of it is
// shown, in pixels of the picture (the shown part may start and end between
// pixels when cropping to a scale that is not a whole number).
struct FitGeometry {
  int left = 0;  // the rectangle of the resized image the picture covers
  int top = 0;
  int width = 0;
  int height = 0;
  double source_left = 0;  // the part of the picture shown there
  double source_top = 0;
  double source_width = 0;
  double source_height = 0;
};
FitGeometry FitGeometryFor(int width, int height, int into_width,
                           int into_height, FitMode mode);

// The picture resized to `width` x `height`, in linear light. Along each
// axis: the same size is taken as it is; a whole factor up repeats pixels
// (pixel art stays crisp) and a whole factor down averages boxes; any other
// factor averages areas down or interpolates bilinearly up. What the picture
// does not cover is black.
LinearImage Resized(const Picture& picture, int width, int height,
                    FitMode mode);

}  // namespace morvane::picture
