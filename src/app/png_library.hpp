#pragma once

#include <png.h>

#include <string>

#include "platform/shared_library.hpp"

namespace morvane::app {

// libpng, loaded the first time a picture is written (--to-png) or read,
// not at every start: only those use it, and loading it with zlib and libm
// would cost every start of the list about 6 % of the time to its first
// frame. Once loaded it stays, like a library the program was linked with.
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
