#pragma once

#include <png.h>

#include <string>

#include "picture/loaded_library.hpp"

namespace morvane::picture {

// libpng's simplified interface, for the pictures --to-png writes and the
// PNG pictures read.
struct PngLibrary {
  PngLibrary();

  LoadedLibrary library;
  decltype(&png_image_write_to_memory) write_to_memory;
  decltype(&png_image_begin_read_from_memory) begin_read_from_memory;
  decltype(&png_image_finish_read) finish_read;
  decltype(&png_image_free) free_image;

  // Why pictures cannot be written, or read; empty when they can.
  std::string WriteProblem() const;
  std::string ReadProblem() const;
};

// libpng, loaded the first time a picture is written or read.
inline const PngLibrary& Png() { return LoadedOnFirstUse<PngLibrary>(); }

}  // namespace morvane::picture
