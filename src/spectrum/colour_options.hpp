#pragma once

namespace morvane::spectrum {

// How the pixels of a cell are shared between its two colours.
enum class Dither {
  kNone,            // each pixel the nearer colour
  kFloydSteinberg,  // error diffusion, all of the error to four neighbours
  kAtkinson,        // error diffusion, three quarters of it to six
  kOrdered,         // an 8 x 8 threshold pattern
};

// Which cells may use BRIGHT.
enum class BrightMode {
  kAuto,  // each cell chooses
  kOff,   // none
  kOn,    // all
};

}  // namespace morvane::spectrum
