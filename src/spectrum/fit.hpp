#pragma once

#include "spectrum/linear_image.hpp"
#include "spectrum/picture.hpp"

namespace morvane::spectrum {

// How a picture of another shape is fitted into 256 x 192.
enum class FitMode {
  kPad,      // the whole picture, as large as fits, centred on black
  kCrop,     // the screen filled, the picture's centre kept
  kStretch,  // the whole picture on the whole screen, aspect ignored
};

// Where the picture lands on the screen and which part of it is shown, in
// pixels of the picture (the shown part may start and end between pixels
// when cropping to a scale that is not a whole number).
struct FitGeometry {
  int left = 0;  // the screen rectangle the picture covers
  int top = 0;
  int width = 0;
  int height = 0;
  double source_left = 0;  // the part of the picture shown there
  double source_top = 0;
  double source_width = 0;
  double source_height = 0;
};
FitGeometry FitGeometryFor(int width, int height, FitMode mode);

// The picture scaled onto the 256 x 192 screen, in linear light. Along each
// axis: the same size is taken as it is; a whole factor up repeats pixels
// (pixel art stays crisp) and a whole factor down averages boxes; any other
// factor averages areas down or interpolates bilinearly up. What the picture
// does not cover is black.
LinearImage FitToScreen(const Picture& picture, FitMode mode);

}  // namespace morvane::spectrum
