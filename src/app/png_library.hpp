#pragma once

#include <png.h>

#include <string>

#include "platform/shared_library.hpp"

namespace morvane::app {

// libpng, loaded the first time a picture is written (--to-png) or read,
// not at every start: only those use it, and mapping it with zlib and libm
// would slow every start of the list, which is measured to the first frame
// (bench/selector_pty_bench). Once loaded it stays, like a library the
// program was linked with.
struct PngLibrary {
  PngLibrary();

  platform::SharedLibrary library;
  decltype(&png_image_write_to_memory) write_to_memory;
  decltype(&png_image_begin_read_from_memory) begin_read_from_memory;
  decltype(&png_image_finish_read) finish_read;
  decltype(&png_image_free) free_image;

  // Why pictures cannot be written, or read; empty when they can.
  std::string WriteProblem() const;
  std::string ReadProblem() const;
};

const PngLibrary& Png();

}  // namespace morvane::app
