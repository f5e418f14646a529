#pragma once

#include <string>

#include "support/temp_dir.hpp"

namespace morvane::screenshot {

// A small tree of pictures for the screenshots, with fixed sizes and
// modification times, so that every run shows the same screens:
//   TEMP/spectrum/              (shown as "..")
//   TEMP/spectrum/pictures/     archive/, tiles/, five bitmaps of 6206
//                               bytes, one 24-bit photo that is rejected,
//                               and a text file that is not listed
// With `with_scene`, pictures/ also holds moon.bmp, a picture that shows
// well in the preview beside the list; with `with_screens`, moon.scr, the
// same scene as a 6912-byte screen in colours, and night.scr, another.
// The times are fixed in UTC; run the program with TZ=UTC.
class PictureTree {
 public:
  explicit PictureTree(bool with_scene = false, bool with_screens = false);

  // The directory to start the program in.
  const std::string& pictures() const { return pictures_; }

 private:
  testing::TempDir root_;
  std::string pictures_;
};

}  // namespace morvane::screenshot
